// Writes a small layout archive for a test and points the paint manager at it.
#pragma once

#include <map>
#include <string>

// Creates a zip at a fresh temporary path holding files (name -> bytes); returns its path.
std::string writeZipFixture(const std::map<std::string, std::string>& files);
