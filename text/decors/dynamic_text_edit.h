#pragma once
// The DynamicText as the edit box's "Text" child: the text library's side of the service the
// edit box declares, installed with the engine's libraries.

class CEditTextService;

CEditTextService& DynamicTextEditService();
