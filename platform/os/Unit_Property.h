#pragma once
// Records keep their design fields (FName) private and reach them through a
// getter Name() and a setter SetName(). The macro spares writing both by hand;
// it leaves the class in the access mode it was in before ("public" assumed).
#define MV_PROPERTY(Type, Field, Prop)                                                                       \
public:                                                                                                      \
    const Type& Prop() const {                                                                               \
        return Field;                                                                                        \
    }                                                                                                        \
    void Set##Prop(const Type& AValue) {                                                                     \
        Field = AValue;                                                                                      \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type Field{};                                                                                            \
                                                                                                             \
public:
