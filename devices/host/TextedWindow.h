#pragma once

// A device window whose texts come from the language file. It applies them once it is built,
// and the host has it apply them again whenever another language is loaded, whether the
// window is shown or kept hidden.
class TextedWindow
{
public:
    virtual ~TextedWindow() = default;
    virtual void applyTexts() = 0;
};
