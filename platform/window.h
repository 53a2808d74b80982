// Window classes and windows: registration, creation, destruction, titles,
// update regions, and the default message handling.
#pragma once

#include "platform/types.h"

struct WNDCLASS {
  UINT style;
  WNDPROC_T lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a system colour plus 1, or a stock brush
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Gives a non-zero atom, or 0 when the class name is already registered.
WORD RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);

// Sends WM_CREATE before it returns; a null handle when the class is unknown.
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND hwnd, int showCommand);
// Sends WM_DESTROY at once, then destroys the window's controls and the
// dialogs it owns and drops the messages posted to them. A DestroyWindow
// from inside that WM_DESTROY does nothing; later calls on the handle do
// nothing and give 0.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetParent(HWND hwnd);

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);

// Adds `rect` (the whole client area when null) to the update region and ORs
// the erase request into it.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Empties the update region when `rect` is null or covers it.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND hwnd);
BOOL GetClientRect(HWND hwnd, RECT* rect);

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
