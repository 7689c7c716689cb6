#pragma once

#include "frame/run.h"

// The cellular converters, each as its program runs it.
namespace cellular {

extern const frame::Converter kCellkeysA;
extern const frame::Converter kCellkeysB;
extern const frame::Converter kCellkeysC;
extern const frame::Converter kCellkeysD;
extern const frame::Converter kCellkeysE;

}  // namespace cellular
