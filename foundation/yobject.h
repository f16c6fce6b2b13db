// YObjectC: root of the library's classes. Containers that delete their items do so through this
// virtual destructor, so such items must be stored as YObjectC pointers.
#pragma once

class YObjectC {
public:
  virtual ~YObjectC() = default;
};
