// The class library's failures. Every one is a std::exception whose what() is the text
// that the default error report shows.
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date or number that cannot be formed (29 February in a common year).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An item index outside a list (reading the item at -1).
class EListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace ui
