# Sources of the framework's class registry, resources and profiles, rules.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
