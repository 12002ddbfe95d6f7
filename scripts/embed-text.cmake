# Writes a C++ file that defines the character array NAME holding the text of the file IN, for
# a program that carries its data inside it: cmake -DIN=... -DOUT=... -DNAME=... -DHEADER=... -P
file(READ "${IN}" text)
string(FIND "${text}" ")embedded_text\"" closes)
if(NOT closes EQUAL -1)
    message(FATAL_ERROR "${IN} holds the raw string's closing mark")
endif()
file(WRITE "${OUT}.new"
     "// Made by scripts/embed-text.cmake from ${IN}: edit that file, not this one.\n"
     "#include \"${HEADER}\"\n\n"
     "const char ${NAME}[] = R\"embedded_text(${text})embedded_text\";\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
