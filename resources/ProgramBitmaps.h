// The bitmaps the program carries inside itself: resource 129 is the splash banner
// (460 x 160, 24-bit, outside in the key colour RGB(128, 128, 128)).
#pragma once

// Makes the embedded bitmaps loadable with LoadBitmap. Call once before the first LoadBitmap;
// calling it again changes nothing.
void registerProgramBitmaps();
