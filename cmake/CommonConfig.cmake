# Settings every target of the project carries: language level, warnings and
# the Qt defines that keep string conversions explicit.
add_library(zq_common INTERFACE)
target_compile_features(zq_common INTERFACE cxx_std_20)
target_compile_options(zq_common INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -pedantic)
target_compile_definitions(zq_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
)
