// The one source of the targets that hold the test programs' precompiled header.
int main() {
    return 0;
}
