#pragma once
// A box that the signal reaches while it shows; what the signal's handler is
// then is noted.

#include <csignal>

#include "tests/support/fake_platform.h"

class SignalledBoxPlatform : public FakePlatform {
 public:
  explicit SignalledBoxPlatform(int signal) : signal_(signal) {}
  void MessageBox(const char* text, const char* caption) override {
    FakePlatform::MessageBox(text, caption);
    struct sigaction during {};
    sigaction(signal_, nullptr, &during);
    handlerDuringBox = during.sa_handler;
    std::raise(signal_);
  }
  void (*handlerDuringBox)(int) = nullptr;

 private:
  int signal_;
};
