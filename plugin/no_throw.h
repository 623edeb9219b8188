// Keeps exceptions on this side of the host boundary: a host operation, an
// export or a hook run through NoThrow reports any exception, an allocation
// failure among them, as false. Any thread.
#ifndef PLUGIN_NO_THROW_H_
#define PLUGIN_NO_THROW_H_

template <typename Operation>
bool NoThrow(Operation&& operation) noexcept {
  try {
    return operation();
  } catch (...) {
    return false;
  }
}

#endif  // PLUGIN_NO_THROW_H_
