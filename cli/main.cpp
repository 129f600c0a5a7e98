#include <cstdio>

int main() {
  std::fputs("usage: lumtabra-cli [OPTIONS] TABLE...\n", stderr);
  return 2;
}
