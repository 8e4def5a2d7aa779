// The program's entry: everything else is in the game library, where tests run it too.
#include "application.h"

int main(int argc, char** argv) { return runThalvery(argc, argv); }
