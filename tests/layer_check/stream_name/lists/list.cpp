/*
 * Names file stream types in declarations, without including <fstream> itself.
 */
#include <string>

void read(std::basic_ifstream<char>& in);
void write(std::ofstream& out);
