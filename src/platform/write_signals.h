#pragma once

namespace tallyrun {

// Makes the two signals that a failing write would send this process
// (SIGPIPE for a console pipe whose reader has gone, SIGXFSZ for a file
// past the file-size limit) ignored, so that such a write fails with an
// error the run handles instead of ending the program in the middle of a
// message. Called once when the program starts; false when the system
// refuses it.
bool ignore_write_signals();

}  // namespace tallyrun
