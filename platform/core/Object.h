#pragma once
// TObject and TPersistent: run-time class information and the copy protocol (Assign/AssignTo).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
struct TClassInfo;

// An event handler taking the sender, as bound from a stored form description or in code.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Declares the run-time class information of a class. The matching definition in the .cpp
// builds a TClassInfo with the class name, the base class and the published properties.
#define KORVEL_CLASS_INFO                                                                          \
public:                                                                                            \
    static const TClassInfo& StaticClassInfo();                                                    \
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }

    const std::string& ClassName() const;
    // True when the object's own class is named Name, letter case ignored.
    bool ClassNameIs(const std::string& Name) const;
    bool InheritsFrom(const TClassInfo& Class) const;
};

class TPersistent : public TObject {
    KORVEL_CLASS_INFO
public:
    // Copies Source into this object. The default hands the work to Source->AssignTo, and a
    // class that knows neither side raises EConvertError.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};
