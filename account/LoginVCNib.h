#pragma once

// Registers the builder of the interface file "LoginVC": the login screen's root view with
// the sign-in panel, and the three introduction pages (top-level views kept out of the tree).
void registerLoginVCNib();
