/*
 * Instantiates the button machinery for CControl in this one place and gives the script's 2D
 * button its copying and kind.
 */
#include "decor/library/controls/button.h"

#include "decor/core/decor_kind.h"
#include "decor/core/script_object_impl.h"
#include "decor/library/controls/button_impl.h"
#include "decor/library/controls/control_impl.h"

template class CButtonOn<CControl>;

CDecor* CButton::Clone() const { return new CButton(*this); }

int CButton::GetKind() const { return kDecorButton; }
