// A stand-in for CorvaneClient in the update tests: answers "--version" like
// the client, and otherwise appends its arguments, one start per line, to
// "argomenti-ricevuti" next to itself, so a test sees which argument the
// restarted client got.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("1.33");
        return 0;
    }
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string(".");
    dir = dir.substr(0, dir.find_last_of('/'));
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::string tmp = dir + "/argomenti-ricevuti";
    if (FILE* f = std::fopen(tmp.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
    return 0;
}
