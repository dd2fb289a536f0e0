// Every block of memory the process frees is overwritten with zeros first
// (wiped_heap.cpp), so nothing a freed text held stays in memory.
#pragma once

// False in builds whose allocator is a sanitizer's: freed memory is then left
// as the sanitizer leaves it.
bool FreedMemoryIsWiped();
