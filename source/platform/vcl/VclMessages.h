// The window kernel's vocabulary: message numbers, window and class styles,
// virtual-key codes and the flags of the window functions, with the values
// the platform gives them, so that code written against the platform and
// stored numbers keep their meaning. Also the small helpers that take
// message parameters apart, and the shift state of keys and mouse buttons.
//
// Families: WM_ (window messages), CM_ (messages between controls, from
// CM_BASE), CN_ (notifications a parent reflects back to its child control,
// CN_BASE plus the window message), EM_/BM_/CB_/LB_/TB_ (the standard
// control families the framework sends). Text messages carry UTF-16 text:
// WM_SETTEXT's LParam points at a zero-terminated text, WM_GETTEXT's WParam
// is the size of the buffer at LParam in characters (terminator included).
#pragma once

#include "platform/classes/ClassesMessages.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Byte;
using rtl::Cardinal;
using rtl::Int64;
using rtl::Integer;
using rtl::NativeInt;
using rtl::NativeUInt;
using rtl::SmallInt;
using rtl::Word;

using HWND = NativeUInt;
using WPARAM = NativeUInt;
using LPARAM = NativeInt;
using LRESULT = NativeInt;
using UINT = Cardinal;

// ---------------------------------------------------------------------------
// Window messages

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
// The low word of WParam holds one of the WA_ states and the high word is nonzero while the window
// is minimized, so WParam has to go through LoWord before it is compared with WA_INACTIVE.
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
// A zero WParam stops drawing and a nonzero one allows it again. Turning it back on does not
// repaint what was missed, so the caller has to invalidate the window afterwards.
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
// The answer leaves out the terminator while WM_GETTEXT counts it, so a text of 5 characters needs
// a buffer size of 6.
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Posted when the queue has nothing else to deliver and part of the window is invalid. A handler
// must validate that part, normally through BeginPaint, or the message keeps coming back.
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Belongs to the thread's queue and not to a window: it makes GetMessage return zero, which ends
// the message loop, so no window procedure gets it by dispatch.
inline constexpr UINT WM_QUIT = 0x0012;
// A nonzero answer says the background is done. Zero leaves it marked for erasing, and the next
// BeginPaint reports that to the painter.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
// The platform's default handling of this message is what sends WM_SIZE and WM_MOVE. A handler
// that keeps it from the default procedure gets neither of them.
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
// Comes before WM_CREATE, and a zero answer makes the creation of the window fail.
inline constexpr UINT WM_NCCREATE = 0x0081;
// Comes after WM_DESTROY and after the child windows are gone. Data tied to the window handle can
// be released here, while at WM_DESTROY later messages may still need it.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
// LParam holds screen coordinates, which go negative on a monitor left of or above the primary
// one, so they must be read as signed. The HT answer decides which mouse messages and which
// default behaviour follow.
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages carry the hit-test answer in WParam and screen coordinates in
// LParam. The client-area ones from WM_MOUSEMOVE on carry MK_ flags and client coordinates, so the
// two kinds cannot share a handler without a conversion.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_KEYFIRST = 0x0100;
// Shares its number with WM_KEYFIRST, so the two cannot both be case labels of one switch. A range
// test from WM_KEYFIRST to WM_KEYLAST covers 0x0100 to 0x0109 and leaves out
// WM_IME_STARTCOMPOSITION at 0x010D.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// WParam is a UTF-16 code unit and not a virtual key. TranslateMessage produces this message from
// WM_KEYDOWN, and a character above 0xFFFF arrives as two messages, one for each surrogate.
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_INITDIALOG = 0x0110;
// For a control, the low word of WParam is its identifier, the high word the notification code and
// LParam its window handle. LParam is zero when the command comes from a menu or an accelerator.
inline constexpr UINT WM_COMMAND = 0x0111;
// The platform uses the low four bits of WParam itself, so mask it with 0xFFF0 before comparing it
// with an SC_ command: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
// LParam is zero when one of the window's own scroll bars is used and holds the control's handle
// when a scroll-bar control is. The SB_ request is in the low word of WParam.
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
// The seven colour requests have consecutive numbers, 0x0132 to 0x0138. WParam is the device
// context to set up and the answer is a brush handle for the background, which the caller does not
// delete.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
// Shares its number with WM_MOUSEFIRST. The range up to WM_MOUSELAST also takes in both wheel
// messages, whose parameters are laid out differently from the button messages.
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// Takes the place of the second WM_LBUTTONDOWN, and reaches windows whose class has CS_DBLCLKS.
// The order is down, up, double click, up, so the handler of the first press has already run when
// this arrives.
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of WParam is a signed distance and LParam holds screen coordinates. HiWord returns
// an unsigned value, so one notch towards the user, -120, comes out as 65416 until it is converted
// to SmallInt.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
// Goes to the window that loses the mouse capture, also when it released the capture itself. Drag
// state has to be ended here as well as on button release, because another window can take the
// capture in between.
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
// Both words of WParam hold the new dots per inch, and LParam points at the rectangle the platform
// suggests for the window at that scale.
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
// Comes once for each request made with TrackMouseEvent. After it arrives, tracking has to be
// asked for again when the mouse is next over the window.
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_THEMECHANGED = 0x031A;
// From here to 0x7FFF the numbers belong to the window class, so the same number can mean
// different things to different classes. Such a message must go to windows of the class it was
// defined for.
inline constexpr UINT WM_USER = 0x0400;
// From here to 0xBFFF the numbers are free for an application's own use. The CM_ and CN_ families
// both lie in this range, so further private messages must avoid 0xB000 and up.
inline constexpr UINT WM_APP = 0x8000;

// ---------------------------------------------------------------------------
// Messages between controls

inline constexpr UINT CM_BASE = 0xB000;
// The named CM_ numbers run from 0xB000 to 0xB057. CN_BASE starts at 0xBC00, which leaves 3072
// offsets before the two families would meet.
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
inline constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
inline constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
inline constexpr UINT CM_FLOAT = CM_BASE + 58;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
inline constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
inline constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 has no name in this list, and neither have 81 to 86 further down. Each offset is
// written out by itself, so a gap does not move the messages after it, and adding one must not
// renumber its neighbours.
inline constexpr UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
inline constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 71;
inline constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
inline constexpr UINT CM_CREATEPOPUP = CM_BASE + 73;
inline constexpr UINT CM_DESTROYHANDLE = CM_BASE + 74;
inline constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 75;
inline constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;
inline constexpr UINT CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
inline constexpr UINT CM_UNTHEMECONTROL = CM_BASE + 78;
inline constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
inline constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
inline constexpr UINT CM_STYLECHANGED = CM_BASE + 87;

// ---------------------------------------------------------------------------
// Notifications reflected to the control they concern

inline constexpr UINT CN_BASE = 0xBC00;
// 0xBC00 + 0x0111 gives 0xBD11, and subtracting CN_BASE gives the window message back. The sum
// suits messages below WM_USER: 0x03FF becomes 0xBFFF, while 0x0400 would reach 0xC000, where the
// platform's registered messages start.
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
inline constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// The reflected number is 0xBD00, outside WM_KEYFIRST to WM_KEYLAST, so a range test for keyboard
// messages does not catch the reflected forms.
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
inline constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;

// ---------------------------------------------------------------------------
// Standard control families

inline constexpr UINT EM_GETSEL = 0x00B0;
// WParam is the start and LParam the end, in characters. Start 0 with end -1 selects the whole
// text, and start -1 removes the selection.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
// Does the same as EM_SETRECT but without redrawing, and like it works on multiline edits.
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLL = 0x00B5;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
// Turns a line number into the index of its first character, with -1 standing for the line of the
// caret. The answer is -1 when the line does not exist.
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// The buffer's first word must hold its size in characters before the call. The copied line gets
// no terminator, so the returned count is the way to know where it ends.
inline constexpr UINT EM_GETLINE = 0x00C4;
// Limits what the user can type or paste. Text set with WM_SETTEXT may be longer, and text already
// there is not cut.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// For a standard edit, the low word of the answer is the character index and the high word the
// line. Both are cut to 16 bits, so in long texts the index wraps after 65535.
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
// Changes the pressed look of the button and sends no click. BM_CLICK is the message that acts as
// a press and release and leads to BN_CLICKED.
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
// Takes no buffer size, so the caller must ask CB_GETLBTEXTLEN first and provide one character
// more for the terminator. LB_GETTEXT and LB_GETTEXTLEN work the same way.
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
// Puts the item at the given index, or at the end for -1, even in a list with CBS_SORT. Mixing it
// with CB_ADDSTRING in a sorted list can therefore break the order.
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
// Matches the beginning of an item without regard to case, starting after the index in WParam and
// wrapping round to the top. Pass -1 to search from the first item; CB_FINDSTRINGEXACT compares
// the whole text instead.
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
// An index of -1 clears the selection and answers CB_ERR although nothing failed. A selection set
// this way sends no CBN_SELCHANGE, so the caller has to do whatever that notification would have
// started.
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// WParam -1 means the selection field and not a list item. With CBS_OWNERDRAWVARIABLE other
// indexes set single items; otherwise index 0 sets the height for the whole list.
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
// For multiple-selection lists: WParam says select or deselect and LParam is the index, with -1
// for all items. Single-selection lists use LB_SETCURSEL.
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// The low word of the answer is the nearest item and the high word is 1 when the point lies
// outside the client area. Look at the high word before trusting the index as a hit.
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

// The toolbar messages count from WM_USER, so this one is 0x0417. Other window classes may give
// that number another meaning, which makes it right for toolbar windows alone.
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_GETITEMRECT = WM_USER + 29;
inline constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
inline constexpr UINT TB_GETBUTTONINFOW = WM_USER + 63;
inline constexpr UINT TB_GETHOTITEM = WM_USER + 71;
inline constexpr UINT TB_SETHOTITEM = WM_USER + 72;
inline constexpr UINT TB_GETBUTTONTEXTW = WM_USER + 75;
inline constexpr UINT TB_GETITEMDROPDOWNRECT = WM_USER + 103;

// ---------------------------------------------------------------------------
// Window styles, extended styles and class styles

inline constexpr Cardinal WS_OVERLAPPED = 0x00000000;
// Uses the top bit, so a style held in a signed 32-bit integer becomes negative. Keep styles in
// Cardinal when testing or combining them.
inline constexpr Cardinal WS_POPUP = 0x80000000;
// Cannot be combined with WS_POPUP: a window is one or the other.
inline constexpr Cardinal WS_CHILD = 0x40000000;
inline constexpr Cardinal WS_MINIMIZE = 0x20000000;
inline constexpr Cardinal WS_VISIBLE = 0x10000000;
inline constexpr Cardinal WS_DISABLED = 0x08000000;
inline constexpr Cardinal WS_CLIPSIBLINGS = 0x04000000;
inline constexpr Cardinal WS_CLIPCHILDREN = 0x02000000;
inline constexpr Cardinal WS_MAXIMIZE = 0x01000000;
inline constexpr Cardinal WS_BORDER = 0x00800000;
inline constexpr Cardinal WS_DLGFRAME = 0x00400000;
// Two bits, 0x00C00000 together. A test must be (style & WS_CAPTION) == WS_CAPTION, because a
// window with just WS_BORDER also gives a nonzero result.
inline constexpr Cardinal WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr Cardinal WS_VSCROLL = 0x00200000;
inline constexpr Cardinal WS_HSCROLL = 0x00100000;
inline constexpr Cardinal WS_SYSMENU = 0x00080000;
inline constexpr Cardinal WS_THICKFRAME = 0x00040000;
inline constexpr Cardinal WS_GROUP = 0x00020000;
inline constexpr Cardinal WS_TABSTOP = 0x00010000;
// Has the same bit as WS_GROUP, just as WS_MAXIMIZEBOX has that of WS_TABSTOP. Controls in a
// dialog read the bits as group and tab stop, framed top-level windows as caption buttons, so
// check which kind of window it is first.
inline constexpr Cardinal WS_MINIMIZEBOX = 0x00020000;
inline constexpr Cardinal WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing because it is zero, so an overlapped window is
// recognized by the absence of WS_POPUP and WS_CHILD.
inline constexpr Cardinal WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr Cardinal WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr Cardinal WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr Cardinal WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr Cardinal WS_EX_TOPMOST = 0x00000008;
inline constexpr Cardinal WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr Cardinal WS_EX_TRANSPARENT = 0x00000020;
inline constexpr Cardinal WS_EX_MDICHILD = 0x00000040;
inline constexpr Cardinal WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr Cardinal WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr Cardinal WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr Cardinal WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr Cardinal WS_EX_RIGHT = 0x00001000;
// Zero, so it cannot be tested for: left alignment is the absence of WS_EX_RIGHT.
inline constexpr Cardinal WS_EX_LEFT = 0x00000000;
inline constexpr Cardinal WS_EX_RTLREADING = 0x00002000;
inline constexpr Cardinal WS_EX_LEFTSCROLLBAR = 0x00004000;
// Lets dialog navigation with Tab and the arrow keys go into the children of this window instead
// of treating it as a single stop.
inline constexpr Cardinal WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr Cardinal WS_EX_STATICEDGE = 0x00020000;
inline constexpr Cardinal WS_EX_APPWINDOW = 0x00040000;
// A window created with this style stays invisible until its layered attributes or contents have
// been set once.
inline constexpr Cardinal WS_EX_LAYERED = 0x00080000;
inline constexpr Cardinal WS_EX_NOINHERITLAYOUT = 0x00100000;
inline constexpr Cardinal WS_EX_LAYOUTRTL = 0x00400000;
inline constexpr Cardinal WS_EX_COMPOSITED = 0x02000000;
inline constexpr Cardinal WS_EX_NOACTIVATE = 0x08000000;

inline constexpr Cardinal CS_VREDRAW = 0x0001;
inline constexpr Cardinal CS_HREDRAW = 0x0002;
inline constexpr Cardinal CS_DBLCLKS = 0x0008;
inline constexpr Cardinal CS_OWNDC = 0x0020;
inline constexpr Cardinal CS_CLASSDC = 0x0040;
inline constexpr Cardinal CS_PARENTDC = 0x0080;
inline constexpr Cardinal CS_NOCLOSE = 0x0200;
inline constexpr Cardinal CS_SAVEBITS = 0x0800;
inline constexpr Cardinal CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr Cardinal CS_GLOBALCLASS = 0x4000;
inline constexpr Cardinal CS_DROPSHADOW = 0x00020000;

// Edit and button styles.
inline constexpr Cardinal ES_LEFT = 0x0000;
// The alignment sits in the low two bits with left as zero, so clear both bits before setting
// another alignment.
inline constexpr Cardinal ES_CENTER = 0x0001;
inline constexpr Cardinal ES_RIGHT = 0x0002;
inline constexpr Cardinal ES_MULTILINE = 0x0004;
inline constexpr Cardinal ES_PASSWORD = 0x0020;
inline constexpr Cardinal ES_AUTOHSCROLL = 0x0080;
inline constexpr Cardinal ES_READONLY = 0x0800;
inline constexpr Cardinal ES_WANTRETURN = 0x1000;
// The button type is a number in the low four bits and not a set of flags: BS_AUTOCHECKBOX, 3, has
// the same bits as BS_CHECKBOX and BS_DEFPUSHBUTTON together. Mask with 0x000F and compare for
// equality.
inline constexpr Cardinal BS_PUSHBUTTON = 0x0000;
inline constexpr Cardinal BS_DEFPUSHBUTTON = 0x0001;
inline constexpr Cardinal BS_3STATE = 0x0005;
// The combo box kind is a number in the low two bits, so 3 also contains the bits of CBS_SIMPLE
// and CBS_DROPDOWN. Mask with 3 and compare, since a plain bit test for CBS_DROPDOWN is also true
// for a drop-down list.
inline constexpr Cardinal CBS_DROPDOWNLIST = 0x0003;
inline constexpr Cardinal BS_CHECKBOX = 0x0002;
inline constexpr Cardinal BS_AUTOCHECKBOX = 0x0003;
inline constexpr Cardinal BS_RADIOBUTTON = 0x0004;
inline constexpr Cardinal BS_AUTO3STATE = 0x0006;
inline constexpr Cardinal BS_AUTORADIOBUTTON = 0x0009;
inline constexpr Cardinal BS_MULTILINE = 0x2000;
inline constexpr Cardinal ES_UPPERCASE = 0x0008;
inline constexpr Cardinal ES_LOWERCASE = 0x0010;
inline constexpr Cardinal ES_AUTOVSCROLL = 0x0040;
inline constexpr Cardinal ES_NOHIDESEL = 0x0100;
inline constexpr Cardinal CBS_SIMPLE = 0x0001;
inline constexpr Cardinal CBS_DROPDOWN = 0x0002;
inline constexpr Cardinal CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr Cardinal CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr Cardinal CBS_AUTOHSCROLL = 0x0040;
inline constexpr Cardinal CBS_SORT = 0x0100;
// Matters for owner-drawn combo boxes: with it the control stores the item texts, without it the
// text messages carry the item's 32-bit or pointer-sized data. LBS_HASSTRINGS does the same for
// list boxes.
inline constexpr Cardinal CBS_HASSTRINGS = 0x0200;
inline constexpr Cardinal LBS_NOTIFY = 0x0001;
inline constexpr Cardinal LBS_SORT = 0x0002;
inline constexpr Cardinal LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr Cardinal LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr Cardinal LBS_HASSTRINGS = 0x0040;
inline constexpr Cardinal LBS_MULTIPLESEL = 0x0008;
inline constexpr Cardinal LBS_EXTENDEDSEL = 0x0800;
// Notifications of the standard controls (WM_COMMAND, high word of WParam).
inline constexpr Word BN_CLICKED = 0;
inline constexpr Word EN_CHANGE = 0x0300;
// The codes overlap between control families: 1 is this as well as LBN_SELCHANGE. The code has a
// meaning once the sender's kind is known from the identifier or the handle.
inline constexpr Word CBN_SELCHANGE = 1;
inline constexpr Word CBN_DBLCLK = 2;
inline constexpr Word CBN_SETFOCUS = 3;
inline constexpr Word CBN_KILLFOCUS = 4;
inline constexpr Word CBN_EDITCHANGE = 5;
inline constexpr Word CBN_EDITUPDATE = 6;
inline constexpr Word CBN_DROPDOWN = 7;
inline constexpr Word CBN_CLOSEUP = 8;
// Says the user accepted a choice and comes before the list closes. CBN_SELENDCANCEL comes instead
// when the choice is to be dropped.
inline constexpr Word CBN_SELENDOK = 9;
inline constexpr Word CBN_SELENDCANCEL = 10;
inline constexpr Word LBN_SELCHANGE = 1;
inline constexpr Word LBN_DBLCLK = 2;
// EM_SETMARGINS / EM_GETMARGINS.
inline constexpr WPARAM EC_LEFTMARGIN = 1;
// WParam names which margins to set, and LParam carries the left one in its low word and the right
// one in its high word. Passing both flags sets the two at once.
inline constexpr WPARAM EC_RIGHTMARGIN = 2;
// LB_ / CB_ error answers.
inline constexpr LRESULT LB_ERR = -1;
// Negative, so compare it as a signed LRESULT. For CB_GETITEMDATA an item whose stored data is -1
// looks the same as the error.
inline constexpr LRESULT CB_ERR = -1;
// Owner-drawn items (WM_DRAWITEM / WM_MEASUREITEM, and their CN_ forms).
inline constexpr Cardinal ODT_MENU = 1;
inline constexpr Cardinal ODT_LISTBOX = 2;
inline constexpr Cardinal ODT_COMBOBOX = 3;
inline constexpr Cardinal ODT_BUTTON = 4;
inline constexpr Cardinal ODA_DRAWENTIRE = 1;
// Action bits tell what to redraw and may come together, whereas the ODS_ bits tell how the item
// now looks. ODT_ values are plain numbers.
inline constexpr Cardinal ODA_SELECT = 2;
inline constexpr Cardinal ODA_FOCUS = 4;
inline constexpr Cardinal ODS_SELECTED = 0x0001;
inline constexpr Cardinal ODS_GRAYED = 0x0002;
inline constexpr Cardinal ODS_DISABLED = 0x0004;
inline constexpr Cardinal ODS_CHECKED = 0x0008;
inline constexpr Cardinal ODS_FOCUS = 0x0010;
inline constexpr Cardinal ODS_DEFAULT = 0x0020;
inline constexpr Cardinal ODS_COMBOBOXEDIT = 0x1000;
// WM_VSCROLL / WM_HSCROLL requests.
inline constexpr Word SB_LINEUP = 0;
inline constexpr Word SB_LINEDOWN = 1;
inline constexpr Word SB_PAGEUP = 2;
inline constexpr Word SB_PAGEDOWN = 3;
// The high word of WParam holds the position, 16 bits wide, for this request and SB_THUMBTRACK. A
// range above 65535 needs GetScrollInfo with SIF_TRACKPOS to learn the full position.
inline constexpr Word SB_THUMBPOSITION = 4;
inline constexpr Word SB_THUMBTRACK = 5;
inline constexpr Word SB_TOP = 6;
inline constexpr Word SB_BOTTOM = 7;
inline constexpr Word SB_ENDSCROLL = 8;
// The horizontal names are the same numbers as the vertical ones, so one switch can serve both
// directions but cannot list both names as cases.
inline constexpr Word SB_LINELEFT = SB_LINEUP;
inline constexpr Word SB_LINERIGHT = SB_LINEDOWN;
inline constexpr Word SB_PAGELEFT = SB_PAGEUP;
inline constexpr Word SB_PAGERIGHT = SB_PAGEDOWN;
inline constexpr Word SB_LEFT = SB_TOP;
inline constexpr Word SB_RIGHT = SB_BOTTOM;
// Which scroll bar: the window's own (SB_HORZ, SB_VERT, both), or the
// scroll-bar control the window is (SB_CTL).
inline constexpr Integer SB_HORZ = 0;
inline constexpr Integer SB_VERT = 1;
inline constexpr Integer SB_CTL = 2;
inline constexpr Integer SB_BOTH = 3;
// What a TScrollInfo carries.
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x0017. SIF_DISABLENOSCROLL stays out because it is an instruction for setting,
// disabling the bar instead of hiding it when there is nothing to scroll, and not a field to read.
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// Scroll-bar control messages and styles.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
inline constexpr Cardinal SBS_HORZ = 0x0000;
inline constexpr Cardinal SBS_VERT = 0x0001;
inline constexpr Cardinal BS_OWNERDRAW = 0x000B;
inline constexpr Cardinal BS_LEFTTEXT = 0x0020;

// ---------------------------------------------------------------------------
// Flags and codes of the window functions

// ShowWindow commands.
inline constexpr Integer SW_HIDE = 0;
inline constexpr Integer SW_SHOWNORMAL = 1;
// The same number as SW_SHOWNORMAL, and SW_MAXIMIZE equals SW_SHOWMAXIMIZED, so each pair can have
// one case label in a switch.
inline constexpr Integer SW_NORMAL = 1;
inline constexpr Integer SW_SHOWMINIMIZED = 2;
inline constexpr Integer SW_SHOWMAXIMIZED = 3;
inline constexpr Integer SW_MAXIMIZE = 3;
inline constexpr Integer SW_SHOWNOACTIVATE = 4;
inline constexpr Integer SW_SHOW = 5;
inline constexpr Integer SW_MINIMIZE = 6;
inline constexpr Integer SW_SHOWMINNOACTIVE = 7;
inline constexpr Integer SW_SHOWNA = 8;
inline constexpr Integer SW_RESTORE = 9;
inline constexpr Integer SW_SHOWDEFAULT = 10;

// SetWindowPos flags and z-order places.
inline constexpr Cardinal SWP_NOSIZE = 0x0001;
// The SWP_NO flags name what to leave alone. Without this one the given position is applied, so a
// call meant to change just the size must pass it.
inline constexpr Cardinal SWP_NOMOVE = 0x0002;
inline constexpr Cardinal SWP_NOZORDER = 0x0004;
inline constexpr Cardinal SWP_NOREDRAW = 0x0008;
inline constexpr Cardinal SWP_NOACTIVATE = 0x0010;
// Makes the platform recalculate the frame through WM_NCCALCSIZE even when the size stays the
// same. A frame style changed with SetWindowLong does not show correctly until this is done.
inline constexpr Cardinal SWP_FRAMECHANGED = 0x0020;
inline constexpr Cardinal SWP_SHOWWINDOW = 0x0040;
inline constexpr Cardinal SWP_HIDEWINDOW = 0x0080;
inline constexpr Cardinal SWP_NOCOPYBITS = 0x0100;
inline constexpr Cardinal SWP_NOOWNERZORDER = 0x0200;
inline constexpr Cardinal SWP_NOSENDCHANGING = 0x0400;
inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
// The cast wraps to a handle with all bits set. These are places in the z-order and not windows,
// and HWND_TOP, being zero, equals a null handle.
inline constexpr HWND HWND_TOPMOST = HWND(-1);
inline constexpr HWND HWND_NOTOPMOST = HWND(-2);
// Given as the parent when a window is created, it makes a message-only window, which is not shown
// and gets no broadcasts.
inline constexpr HWND HWND_MESSAGE = HWND(-3);

// GetWindow relations and GetAncestor kinds.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// Get/SetWindowLong indexes.
inline constexpr Integer GWL_HWNDPARENT = -8;
// These indexes are negative because those from zero up address the extra bytes a class reserves
// for each window. For a top-level window GWL_HWNDPARENT changes the owner; a child's parent is
// changed with SetParent.
inline constexpr Integer GWL_ID = -12;
inline constexpr Integer GWL_STYLE = -16;
inline constexpr Integer GWL_EXSTYLE = -20;
inline constexpr Integer GWL_USERDATA = -21;

// WM_ACTIVATE states, WM_MOUSEACTIVATE answers, WM_SIZE kinds.
inline constexpr Integer WA_INACTIVE = 0;
inline constexpr Integer WA_ACTIVE = 1;
inline constexpr Integer WA_CLICKACTIVE = 2;
inline constexpr Integer MA_ACTIVATE = 1;
// The two ANDEAT answers throw away the mouse message that caused the activation, so the click
// does not also press something in the window.
inline constexpr Integer MA_ACTIVATEANDEAT = 2;
inline constexpr Integer MA_NOACTIVATE = 3;
inline constexpr Integer MA_NOACTIVATEANDEAT = 4;
inline constexpr Integer SIZE_RESTORED = 0;
inline constexpr Integer SIZE_MINIMIZED = 1;
inline constexpr Integer SIZE_MAXIMIZED = 2;

// WM_NCHITTEST answers.
inline constexpr Integer HTERROR = -2;
// Negative, so the answer must be kept signed. It passes the hit on to windows of the same thread
// lying underneath.
inline constexpr Integer HTTRANSPARENT = -1;
inline constexpr Integer HTNOWHERE = 0;
inline constexpr Integer HTCLIENT = 1;
inline constexpr Integer HTCAPTION = 2;
inline constexpr Integer HTSIZE = 4;  // the corner between a window's two own scroll bars
inline constexpr Integer HTMENU = 5;
inline constexpr Integer HTHSCROLL = 6;
inline constexpr Integer HTVSCROLL = 7;
inline constexpr Integer HTBORDER = 18;

// WM_SYSCOMMAND commands.
inline constexpr Cardinal SC_SIZE = 0xF000;
inline constexpr Cardinal SC_MOVE = 0xF010;
inline constexpr Cardinal SC_MINIMIZE = 0xF020;
inline constexpr Cardinal SC_MAXIMIZE = 0xF030;
inline constexpr Cardinal SC_NEXTWINDOW = 0xF040;
inline constexpr Cardinal SC_CLOSE = 0xF060;
inline constexpr Cardinal SC_KEYMENU = 0xF100;
inline constexpr Cardinal SC_RESTORE = 0xF120;

// Mouse-message key flags.
inline constexpr Cardinal MK_LBUTTON = 0x0001;
inline constexpr Cardinal MK_RBUTTON = 0x0002;
inline constexpr Cardinal MK_SHIFT = 0x0004;
// These bits differ from the virtual-key codes: Ctrl is 0x0008 here and 0x11 as VK_CONTROL. There
// is no bit for Alt, whose state has to be asked from the keyboard.
inline constexpr Cardinal MK_CONTROL = 0x0008;
inline constexpr Cardinal MK_MBUTTON = 0x0010;
// One notch of a usual wheel. Finer wheels report smaller steps, so add up the distances and act
// for each full 120: three messages of 40 make one notch.
inline constexpr Integer WHEEL_DELTA = 120;

// RedrawWindow flags.
inline constexpr Cardinal RDW_INVALIDATE = 0x0001;
inline constexpr Cardinal RDW_INTERNALPAINT = 0x0002;
inline constexpr Cardinal RDW_ERASE = 0x0004;
inline constexpr Cardinal RDW_VALIDATE = 0x0008;
inline constexpr Cardinal RDW_NOINTERNALPAINT = 0x0010;
inline constexpr Cardinal RDW_NOERASE = 0x0020;
inline constexpr Cardinal RDW_NOCHILDREN = 0x0040;
inline constexpr Cardinal RDW_ALLCHILDREN = 0x0080;
// Sends the paint before RedrawWindow returns instead of leaving it to the message loop.
inline constexpr Cardinal RDW_UPDATENOW = 0x0100;
inline constexpr Cardinal RDW_ERASENOW = 0x0200;
inline constexpr Cardinal RDW_FRAME = 0x0400;
inline constexpr Cardinal RDW_NOFRAME = 0x0800;

// PeekMessage options.
inline constexpr Cardinal PM_NOREMOVE = 0x0000;
// Does not take WM_PAINT out of the queue while part of the window is still invalid, so a loop
// that waits for an empty queue must let painting run.
inline constexpr Cardinal PM_REMOVE = 0x0001;
inline constexpr Cardinal PM_NOYIELD = 0x0002;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS. The answers are flags and can be combined: arrows with Tab is
// 0x0003.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// System metrics.
inline constexpr Integer SM_CXSCREEN = 0;
inline constexpr Integer SM_CYSCREEN = 1;
inline constexpr Integer SM_CXVSCROLL = 2;
inline constexpr Integer SM_CYHSCROLL = 3;
inline constexpr Integer SM_CYCAPTION = 4;
inline constexpr Integer SM_CXBORDER = 5;
inline constexpr Integer SM_CYBORDER = 6;
inline constexpr Integer SM_CXDLGFRAME = 7;
inline constexpr Integer SM_CYDLGFRAME = 8;
inline constexpr Integer SM_CYVTHUMB = 9;
inline constexpr Integer SM_CXHTHUMB = 10;
inline constexpr Integer SM_CXICON = 11;
inline constexpr Integer SM_CYICON = 12;
inline constexpr Integer SM_CXCURSOR = 13;
inline constexpr Integer SM_CYCURSOR = 14;
inline constexpr Integer SM_CYMENU = 15;
inline constexpr Integer SM_CXFULLSCREEN = 16;
inline constexpr Integer SM_CYFULLSCREEN = 17;
inline constexpr Integer SM_CYVSCROLL = 20;
inline constexpr Integer SM_CXHSCROLL = 21;
inline constexpr Integer SM_SWAPBUTTON = 23;
inline constexpr Integer SM_CXMIN = 28;
inline constexpr Integer SM_CYMIN = 29;
inline constexpr Integer SM_CXSIZE = 30;
inline constexpr Integer SM_CYSIZE = 31;
inline constexpr Integer SM_CXFRAME = 32;
inline constexpr Integer SM_CYFRAME = 33;
inline constexpr Integer SM_CXDOUBLECLK = 36;
inline constexpr Integer SM_CYDOUBLECLK = 37;
inline constexpr Integer SM_CMOUSEBUTTONS = 43;
inline constexpr Integer SM_CXEDGE = 45;
inline constexpr Integer SM_CYEDGE = 46;
inline constexpr Integer SM_CXSMICON = 49;
inline constexpr Integer SM_CYSMICON = 50;
inline constexpr Integer SM_CYSMCAPTION = 51;
inline constexpr Integer SM_CXMAXIMIZED = 61;
inline constexpr Integer SM_CYMAXIMIZED = 62;
// The left edge of the rectangle around all monitors. It is negative when a monitor stands left of
// the primary one, so do not take zero as the smallest coordinate.
inline constexpr Integer SM_XVIRTUALSCREEN = 76;
inline constexpr Integer SM_YVIRTUALSCREEN = 77;
inline constexpr Integer SM_CXVIRTUALSCREEN = 78;
inline constexpr Integer SM_CYVIRTUALSCREEN = 79;
inline constexpr Integer SM_CMONITORS = 80;
inline constexpr Integer SM_CXFOCUSBORDER = 83;
inline constexpr Integer SM_CYFOCUSBORDER = 84;
inline constexpr Integer SM_SERVERR2 = 89;
// On systems with padded borders this comes on top of SM_CXFRAME and SM_CYFRAME, so the full width
// of a sizing border is the sum.
inline constexpr Integer SM_CXPADDEDBORDER = 92;

// SystemParametersInfo actions.
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// Gives the work area of the primary monitor. For another monitor the values come from the monitor
// functions.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
// Zero means no scrolling by wheel, and the largest unsigned value means a page for each notch, so
// check for that before multiplying by the line count.
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;

// Monitor lookup defaults and flags.
inline constexpr Cardinal MONITOR_DEFAULTTONULL = 0;
// Chooses what a lookup gives for a window or point that is on no monitor. With
// MONITOR_DEFAULTTONULL the caller must be ready for a null handle.
inline constexpr Cardinal MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr Cardinal MONITOR_DEFAULTTONEAREST = 2;
inline constexpr Cardinal MONITORINFOF_PRIMARY = 1;

// In milliseconds; SetTimer raises a shorter interval to this value.
inline constexpr Cardinal USER_TIMER_MINIMUM = 10;

// ---------------------------------------------------------------------------
// Virtual-key codes (letters and digits are their upper-case characters)

inline constexpr Word VK_LBUTTON = 0x01;
inline constexpr Word VK_RBUTTON = 0x02;
inline constexpr Word VK_CANCEL = 0x03;
inline constexpr Word VK_MBUTTON = 0x04;
inline constexpr Word VK_BACK = 0x08;
inline constexpr Word VK_TAB = 0x09;
inline constexpr Word VK_CLEAR = 0x0C;
inline constexpr Word VK_RETURN = 0x0D;
// Key messages report Shift, Ctrl and Alt with these codes for either side. The sided codes from
// VK_LSHIFT on are used when asking for the key state.
inline constexpr Word VK_SHIFT = 0x10;
inline constexpr Word VK_CONTROL = 0x11;
inline constexpr Word VK_MENU = 0x12;
inline constexpr Word VK_PAUSE = 0x13;
inline constexpr Word VK_CAPITAL = 0x14;
inline constexpr Word VK_ESCAPE = 0x1B;
inline constexpr Word VK_SPACE = 0x20;
inline constexpr Word VK_PRIOR = 0x21;
inline constexpr Word VK_NEXT = 0x22;
inline constexpr Word VK_END = 0x23;
inline constexpr Word VK_HOME = 0x24;
// Virtual keys and characters overlap in number: 0x25 is the left arrow here and a percent sign in
// WM_CHAR. Compare these codes with the WParam of key-down and key-up messages, not with
// characters.
inline constexpr Word VK_LEFT = 0x25;
inline constexpr Word VK_UP = 0x26;
inline constexpr Word VK_RIGHT = 0x27;
inline constexpr Word VK_DOWN = 0x28;
inline constexpr Word VK_SELECT = 0x29;
inline constexpr Word VK_PRINT = 0x2A;
inline constexpr Word VK_EXECUTE = 0x2B;
inline constexpr Word VK_SNAPSHOT = 0x2C;
inline constexpr Word VK_INSERT = 0x2D;
inline constexpr Word VK_DELETE = 0x2E;
inline constexpr Word VK_HELP = 0x2F;
inline constexpr Word VK_LWIN = 0x5B;
inline constexpr Word VK_RWIN = 0x5C;
inline constexpr Word VK_APPS = 0x5D;
inline constexpr Word VK_NUMPAD0 = 0x60;
// The digits run in order, so code - VK_NUMPAD0 gives the value: 0x69 - 0x60 is 9.
inline constexpr Word VK_NUMPAD9 = 0x69;
inline constexpr Word VK_MULTIPLY = 0x6A;
inline constexpr Word VK_ADD = 0x6B;
inline constexpr Word VK_SEPARATOR = 0x6C;
inline constexpr Word VK_SUBTRACT = 0x6D;
inline constexpr Word VK_DECIMAL = 0x6E;
inline constexpr Word VK_DIVIDE = 0x6F;
inline constexpr Word VK_F1 = 0x70;
inline constexpr Word VK_F2 = 0x71;
inline constexpr Word VK_F3 = 0x72;
inline constexpr Word VK_F4 = 0x73;
inline constexpr Word VK_F5 = 0x74;
// The function keys are consecutive, so those without a name here follow by arithmetic: VK_F1 + 9
// is 0x79, F10, and VK_F1 + 23 is 0x87, F24.
inline constexpr Word VK_F10 = 0x79;
inline constexpr Word VK_F12 = 0x7B;
inline constexpr Word VK_F24 = 0x87;
inline constexpr Word VK_NUMLOCK = 0x90;
inline constexpr Word VK_SCROLL = 0x91;
inline constexpr Word VK_LSHIFT = 0xA0;
inline constexpr Word VK_RSHIFT = 0xA1;
inline constexpr Word VK_LCONTROL = 0xA2;
inline constexpr Word VK_RCONTROL = 0xA3;
inline constexpr Word VK_LMENU = 0xA4;
inline constexpr Word VK_RMENU = 0xA5;
// Which character the numbered OEM keys give depends on the keyboard layout. Code that needs the
// character should take it from WM_CHAR.
inline constexpr Word VK_OEM_1 = 0xBA;
inline constexpr Word VK_OEM_PLUS = 0xBB;
inline constexpr Word VK_OEM_COMMA = 0xBC;
inline constexpr Word VK_OEM_MINUS = 0xBD;
inline constexpr Word VK_OEM_PERIOD = 0xBE;
inline constexpr Word VK_OEM_2 = 0xBF;
inline constexpr Word VK_OEM_3 = 0xC0;
inline constexpr Word VK_OEM_4 = 0xDB;
inline constexpr Word VK_OEM_5 = 0xDC;
inline constexpr Word VK_OEM_6 = 0xDD;
inline constexpr Word VK_OEM_7 = 0xDE;
inline constexpr Word VK_OEM_102 = 0xE2;

// ---------------------------------------------------------------------------
// Taking parameters apart and putting them together

constexpr Word LoWord(NativeUInt v) { return Word(v & 0xFFFF); }
// Bits above 31 are dropped, so a 64-bit parameter gives the same result as a 32-bit one. For
// WParam 0x03000002 this returns 0x0300, EN_CHANGE, and LoWord returns the identifier 2.
constexpr Word HiWord(NativeUInt v) { return Word((v >> 16) & 0xFFFF); }
// The signed coordinates of a point packed into an LParam.
constexpr Integer XFromLParam(LPARAM l) { return SmallInt(Word(NativeUInt(l) & 0xFFFF)); }
// The shift works on the unsigned value, and the 16 bits then pass through SmallInt to get their
// sign back. For 0xFFF60014 the result is -10, and XFromLParam gives 20; with plain HiWord the
// first would be 65526.
constexpr Integer YFromLParam(LPARAM l) { return SmallInt(Word((NativeUInt(l) >> 16) & 0xFFFF)); }
// Each half is cut to a Word before joining, or the sign bits of a negative low value would
// overwrite the high half. MakeLParam(-10, 20) gives 0x0014FFF6, which XFromLParam and YFromLParam
// turn back into -10 and 20. Values outside 16 bits wrap: 70000 is stored as 4464.
constexpr LPARAM MakeLParam(Integer low, Integer high) {
  return LPARAM(Cardinal(Word(low)) | (Cardinal(Word(high)) << 16));
}
// The mask keeps the result within 32 bits, so the upper half of a 64-bit WPARAM stays zero even
// when the high word has its top bit set.
constexpr WPARAM MakeWParam(Integer low, Integer high) { return WPARAM(MakeLParam(low, high)) & 0xFFFFFFFFu; }

// Bits of a key message's LParam: bit 29 is set while Alt is held, bit 31
// on key release.
inline constexpr LPARAM AltMask = 0x20000000;

// The shift state of keys and mouse buttons in events.
enum TShiftStateItem : Byte {
  // The values follow from the order, from ssShift at 0 to ssHorizontal at 10. Inserting an item
  // in the middle changes the number of every later one, and with it the meaning of stored states,
  // so a new item belongs at the end.
  ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal
};
using TShiftState = rtl::TSet<TShiftStateItem>;
// Numbered from 0, apart from the button items of TShiftStateItem, which start at 3 but keep the
// same order. ssLeft plus the button thus gives the matching item: mbRight is 1, and 3 + 1 is
// ssRight. Reordering either enumeration breaks that match.
enum TMouseButton : Byte { mbLeft, mbRight, mbMiddle };

}  // namespace vcl
