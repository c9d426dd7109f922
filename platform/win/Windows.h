// Everything of the Win32-style desktop layer in one include.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Module.h"
#include "platform/win/SaveDialog.h"
#include "platform/win/Shell.h"
#include "platform/win/WinTypes.h"
#include "platform/win/Window.h"
