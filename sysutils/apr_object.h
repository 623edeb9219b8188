// Base of the kit's socket and thread objects: each gets a pool of its own,
// which dies with the object. (An event lives in its owner's pool.)
#ifndef SYSUTILS_APR_OBJECT_H_
#define SYSUTILS_APR_OBJECT_H_

#include "sysutils/apr_pool.h"

namespace SysUtils {

class AprObject {
 public:
  static constexpr uint32_t kPoolMaxFree = 0x100000;

  AprObject() : pool_(kPoolMaxFree) {}
  AprObject(const AprObject&) = delete;
  AprObject& operator=(const AprObject&) = delete;
  virtual ~AprObject() {}

 protected:
  AprPool& Pool() { return pool_; }

 private:
  AprPool pool_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_OBJECT_H_
