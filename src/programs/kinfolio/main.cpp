// build/kinfolio: the family relationship database on the terminal.

#include "shell/shell.h"

using namespace kinfolio;

int main(int argc, char** argv) {
    program_main(argc, argv);
}
