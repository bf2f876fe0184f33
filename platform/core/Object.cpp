/*
 * Answers class questions through the virtual ClassInfo, so a call through a base pointer reports
 * the object's own class, and runs the copy protocol. Assign on the target hands over to AssignTo
 * on the source, whose default calls AssignError back on the target.
 */
#include "core/Object.h"

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

const TClassInfo& TObject::StaticClassInfo() {
    static const TClassInfo Info{"TObject", nullptr};
    return Info;
}

const std::string& TObject::ClassName() const { return ClassInfo().Name; }

bool TObject::ClassNameIs(const std::string& Name) const { return SameText(ClassName(), Name); }

bool TObject::InheritsFrom(const TClassInfo& Class) const {
    return ClassInfo().InheritsFrom(Class);
}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo Info{"TPersistent", &TObject::StaticClassInfo()};
    return Info;
}

void TPersistent::Assign(TPersistent* Source) {
    if (Source != nullptr)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

// Runs on the target, so ClassName() here is the class that could not take Source.
void TPersistent::AssignError(TPersistent* Source) {
    const std::string SourceName = Source != nullptr ? Source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}
