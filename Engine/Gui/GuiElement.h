// The base of everything a GUI container holds (buttons, sliders, labels, ...): updated and drawn
// by its container, deleted through the virtual destructor.
#pragma once

class teGuiElement
{
public:
    virtual ~teGuiElement() = default;
    /// dt in seconds.
    virtual void Update(float dt) {}
    virtual void Render() {}
};
