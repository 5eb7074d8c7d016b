#include <cstdio>

// Placeholder entry point until the application layer lands.
int main() {
    std::puts("shiftbot: the game executable is being assembled; run `make test` for now.");
    return 0;
}
