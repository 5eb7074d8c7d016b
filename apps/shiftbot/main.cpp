#include "app/App.h"

int main(int argc, char** argv) {
    // What the build generated into its tree, then the hand-made content.
    return sb::App::main(argc, argv, {SHIFTBOT_GENERATED_CONTENT_DIR, SHIFTBOT_CONTENT_DIR});
}
