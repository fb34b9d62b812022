#include "support/UiTest.h"

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
