#include "app/App.h"

int main(int argc, char** argv) {
    return sb::App::main(argc, argv, SHIFTBOT_CONTENT_DIR);
}
