#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "usage: datatool COMMAND ...\n");
    return 2;
}
