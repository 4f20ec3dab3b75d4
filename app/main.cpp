#include <cstdio>

// Stands in for the program until the main window is built.
int main() {
    std::puts("Mervalo: the main window is not built yet; there is nothing to start.");
    return 0;
}
