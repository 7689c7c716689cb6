#pragma once

#include <optional>

#include "frame/failure.h"

// For tests: the kind of the run-time failure that `action` throws, or nothing when it throws
// none.
template <typename Action>
std::optional<frame::FailureKind> thrownKind(Action action) {
  try {
    action();
  } catch (const frame::RuntimeFailure& failure) {
    return failure.kind;
  }
  return std::nullopt;
}
