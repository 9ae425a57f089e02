# Sources of the framework's serialisation records, the binary parameter stream.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
