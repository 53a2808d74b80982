// Everything the application calls on the windowing layer.
#pragma once

#include "platform/commdlg.h"
#include "platform/data_lines.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/resource.h"
#include "platform/shellapi.h"
#include "platform/stream.h"
#include "platform/strings.h"
#include "platform/types.h"
#include "platform/window.h"
