// Everything of the direct-UI control library (and the desktop layer under it) in one include.
#pragma once

#include "platform/dui/CButtonUI.h"
#include "platform/dui/CContainerUI.h"
#include "platform/dui/CControlUI.h"
#include "platform/dui/CDialogBuilder.h"
#include "platform/dui/CHorizontalLayoutUI.h"
#include "platform/dui/CLabelUI.h"
#include "platform/dui/COptionUI.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/CRenderEngine.h"
#include "platform/dui/CStdString.h"
#include "platform/dui/CTextUI.h"
#include "platform/dui/CVerticalLayoutUI.h"
#include "platform/dui/CWindowWnd.h"
#include "platform/dui/UIInterfaces.h"
#include "platform/win/Windows.h"
