// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace kit {
class Interface;
}

// The main interface: builds the main window (an HXOpaqueWindow holding the
// content of MainMenu.ui) and the controller, connects the controller's four
// fields and makes its operateAction the operate button's action. Given to
// kit::applicationMain, which wakes and shows what it built.
void loadMainMenu(kit::Interface& nib);
