/*
 * Turns one description of a net into both ends of a test: the input files of a run, and the bytes
 * each message of that run must have once its date and serial are masked. The input side is built
 * in memory by file name and then written out. The message texts stand twice, as templates with
 * placeholders and filled in by expected_message(), so a change to one needs the same change in
 * the other.
 */
#include "support/made_up_net.h"

#include <filesystem>

#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun::test {
namespace {

// The lines put in for %0 bring their own line ends, which is why Regards follows it directly.
const std::string POINTS_BODY = "Hello %1,\r\nthese points are listed for your node:\r\n%0Regards\r\n";
const std::string NO_POINTS_BODY = "Hello %1,\r\nno points are listed for your node.\r\n";

std::string node_text(int node) { return std::to_string(node); }

std::string address_of(int node) { return "2:2801/" + node_text(node); }

}  // namespace

std::map<std::string, std::string> made_up_net_files(const MadeUpNet& net) {
    std::map<std::string, std::string> files;
    files["TALLYRUN.CFG"] = "s=2:2801/0\r\nm=netmail\r\n+p\r\nr=Points_of_%Z:%N/%F\r\n-r=No_points_for_%Z:%N/%F\r\n";
    files["TALLYRUN.MSG"] = POINTS_BODY;
    files["TALLYRUN.MIS"] = NO_POINTS_BODY;

    std::string nodelist = ";A Made-up net 2801\r\nHost,2801,Net_Host,Town,Hal_Host,-Unpublished-,300,CM\r\n";
    for (int node = 1; node <= net.nodes; ++node) {
        nodelist += "," + node_text(node) + ",System_" + node_text(node) + ",Town,Sysop_" + node_text(node) +
                    ",-Unpublished-,300,CM\r\n";
    }
    files["REGION28.123"] = nodelist + "\x1a";

    std::string pointlist = ";A Points of net 2801\r\n";
    // A node above net.nodes would still get its points here, though the nodelist has no line for
    // it.
    for (const auto& [node, count] : net.points) {
        for (int point = 1; point <= count; ++point) {
            pointlist += "Point" + node_text(point) + ", Of" + node_text(node) + "  " + address_of(node) + "." +
                         node_text(point) + "\r\n";
        }
    }
    files["POINTPL.123"] = pointlist;
    return files;
}

void write_made_up_net(const std::string& directory, const MadeUpNet& net) {
    for (const auto& [name, bytes] : made_up_net_files(net)) {
        write_file(directory + name, bytes);
    }
    // A directory that already exists is no error and keeps its files, so only a fresh parent
    // gives an empty one.
    std::filesystem::create_directory(directory + "netmail");
}

std::string expected_message(const MadeUpNet& net, int node) {
    auto found = net.points.find(node);
    // A node missing from the map and one mapped to 0 both count as having no points.
    const int points = found == net.points.end() ? 0 : found->second;
    StoredMessageFile m;
    m.from = "Tallyrun";
    m.to = "Sysop " + node_text(node);
    m.subject = (points > 0 ? "Points of " : "No points for ") + address_of(node);
    // The marks fill all 20 bytes of the field, leaving no NUL, as the masked date does.
    m.date = std::string(20, '#');
    m.dest_net = 2801;
    m.dest_node = static_cast<std::uint16_t>(node);
    m.orig_net = 2801;
    m.orig_node = 0;
    m.attribute = 0x0181;  // private, kill/sent, local
    m.text = "\x01INTL " + address_of(node) +
             " 2:2801/0\r\n\x01MSGID: 2:2801/0.0 ########\r\n"
             "\x01TZUTC: 0000\r\n\x01PID: Tallyrun 1.0c 2000-05-02\r\n";
    if (points == 0) {
        m.text += "Hello Sysop,\r\nno points are listed for your node.\r\n";
    } else {
        m.text += "Hello Sysop,\r\nthese points are listed for your node:\r\n";
        for (int point = 1; point <= points; ++point) {
            // The name as the pointlist gives it, up to the two blanks
            // before the address less one, filled to 45 columns.
            std::string name = "Point" + node_text(point) + ", Of" + node_text(node) + " ";
            // Point 1 of node 2 gives "Point1, Of2 ", 12 characters, so 33 blanks follow. The
            // subtraction is unsigned, so the name must not grow past 45.
            m.text += name + std::string(45 - name.size(), ' ') + address_of(node) + "." + node_text(point) + "\r\n";
        }
        m.text += "Regards\r\n";
    }
    return stored_message_bytes(m);
}

}  // namespace tallyrun::test
