#pragma once
// The library's error classes. Every error the class layer raises on purpose is an Exception or
// derives from it, so that a catch of Exception sees its message.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string Msg = {}) : FMessage(std::move(Msg)) {}
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

#define KORVEL_EXCEPTION(Name, Base)                                                               \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

KORVEL_EXCEPTION(EConvertError, Exception)     // a value or an object that cannot be converted
KORVEL_EXCEPTION(EInvalidOperation, Exception) // an operation the object's state does not allow
KORVEL_EXCEPTION(EComponentError, Exception)   // component naming and registration
KORVEL_EXCEPTION(EReadError, Exception)        // a form description that cannot be read
KORVEL_EXCEPTION(EInOutError, Exception)       // a file that cannot be opened or read
KORVEL_EXCEPTION(EFOpenError, EInOutError)     // a file that cannot be opened
KORVEL_EXCEPTION(EInvalidGraphic, Exception)   // image data that is not a valid image
KORVEL_EXCEPTION(EInvalidGraphicOperation, Exception) // an image operation that cannot be done
KORVEL_EXCEPTION(EOutOfResources, Exception) // a window-system or font resource that failed
KORVEL_EXCEPTION(EListError, Exception)      // an index out of range

#undef KORVEL_EXCEPTION
