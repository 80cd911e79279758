#include <fstream>
#include <string>
