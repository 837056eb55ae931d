#include <cstdio>

int main() {
    std::puts("drapolix: the fashion-advice phone client, running headless.");
    return 0;
}
