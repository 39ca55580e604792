# Library and program sources compiled on their own although VARDOLIN_UNITY
# is on (paths below the source folder). Each defines file-level helpers
# (anonymous namespace or static) whose names are also defined by another
# file of its target, or uses such a name, so that it does not compile in
# one translation unit with that file. A new file whose helpers clash with
# those of a file in its batch fails to compile with "redefinition of" or
# "is ambiguous" naming it; add it here (or give its helpers distinct names).
set(VARDOLIN_NO_UNITY
    src/area/profiles/temperature_archive.cpp
    src/assembly/coupling/coupled_tables.cpp
    src/assembly/numerics/coupled_numerics.cpp
    src/assembly/startres/start_dialog.cpp
    src/h5/resfile/resfile_write.cpp
    src/h5/write/h5_write_attribute.cpp
    src/hydro/onereservoir/detd_limits.cpp
    src/hydro/onereservoir/input_checks.cpp
    src/market/contracts/contract_profiles.cpp
    src/market/export/export_series.cpp
    src/market/steps/weekly_pattern.cpp
    src/restrictions/constraints/constraints_file.cpp
    src/results/detsim/detsim_curve_readers.cpp
    src/results/detsim/detsim_declare.cpp
    src/results/detsim/detsim_output.cpp
    src/results/detsim/detsim_packages.cpp
    src/results/detsim/detsim_readers.cpp
    src/results/detsim/detsim_road2.cpp
    src/results/detsim/detsim_week_reader.cpp
    src/results/readback/enmres_description_readers.cpp
    src/results/readback/series_cache.cpp
    src/results/writers/area_results.cpp
    src/run/driver/coupled_step.cpp
    src/run/driver/week_source.cpp
    src/sddp/backward/backward_stage.cpp
    src/sddp/master/master_worker.cpp
    src/sddp/packs/result_pack.cpp
    src/sddp/reports/tavo_export.cpp
    src/sddp/reports/tavo_water_values.cpp
    src/sddp/runhooks/real_stage_week.cpp
    src/series/compact/week_blocks.cpp
    src/series/wind/area_wind.cpp
    src/series/wind/area_wind_series.cpp
    src/series/wind/wind_file.cpp
    src/series/wind/wind_list.cpp
    src/stage/results/week_results.cpp
    src/stage/solve/lp_sol.cpp
    src/stage/solve/stage_input.cpp
    src/watervalues/selection/default_watercourses.cpp
    src/watervalues/vverd/vverd_batch.cpp)
