#pragma once
// The run-time library's system unit under its classic name in the component
// layer. The definitions live in rtl/SysUtils.h; this name stays because
// programs and checks outside the repository include vcl/SysUtils.h.

#include "rtl/SysUtils.h"
