// sitehull: the two programs' areas as tables, GIS layers and pictures.
#include "sitehull/command.hpp"

int main(int argc, char** argv) { return sitehull::RunCommand(argc, argv); }
