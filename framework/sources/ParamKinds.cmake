# Sources of the framework's value, numeric, enumerated and byte-array parameters.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
