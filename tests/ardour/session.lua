-- One edition in a headless Ardour session (run by tests/ardour/run.sh through ardour7-lua):
-- the plug-in from the scanner's cache on a stereo track, its parameter table, exports of its hiss at
-- two "Hiss dB" settings, a distinctive state saved with the session, the session loaded again and
-- the state read back, and one more export after the load.
-- Arguments: SESSION_DIR PLUGIN_NAME EDITION NAMES DEFAULTS HISS_DB_INDEX HISS_ON_INDEX PRESET_ID
-- (NAMES and DEFAULTS separated by "|"). Prints "PASS ..." / "FAIL ..." and "EXPORT TAG FILE" lines.

local dir, plugin_name, edition = arg[1], arg[2], arg[3]
local hiss_db, hiss_on = tonumber(arg[6]), tonumber(arg[7])
local preset = arg[8]
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/]*$") .. "session_lib.lua")(edition, dir, preset)
local split, result, param, export = lib.split, lib.result, lib.param, lib.export
local names, defaults = split(arg[4]), split(arg[5])

-- A state no default shares: every value different, with the hiss on and loud enough to measure.
local function state_value(i)
	if i == hiss_on then return 1.0 end
	if i == hiss_db then return 0.9 end
	return 0.05 + 0.9 * ((i * 0.618034) % 1.0)
end

local count = #names

local function first_session()
	local session = create_session(dir, "ardour-check", 48000)
	if not result(session ~= nil, "headless session created on the dummy back-end") then return false end

	local tracks = session:new_audio_track(2, 2, nil, 1, "Tape", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	local track = tracks:front()
	local proc = ARDOUR.LuaAPI.new_plugin(session, plugin_name, ARDOUR.PluginType.LXVST, "")
	if not result(not proc:isnil(), "Ardour made \"" .. plugin_name .. "\" from its plug-in cache") then
		return true
	end
	result(track:add_processor_by_index(proc, 0, nil, true) == 0, "plug-in inserted on a stereo track")

	local plug = proc:to_insert():plugin(0)
	local info = plug:get_info()
	result(info.creator == "Mossgate Lab" and info.n_inputs:n_audio() == 2 and info.n_outputs:n_audio() == 2,
		"maker \"" .. info.creator .. "\", " .. info.n_inputs:n_audio() .. " in, " ..
		info.n_outputs:n_audio() .. " out")

	local table_ok = plug:parameter_count() == count
	local mismatch = ""
	for i = 0, count - 1 do
		local name, value = plug:parameter_label(i), param(proc, i)
		local _, refs = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
		local pd = refs[2]
		if name ~= names[i + 1] or math.abs(value - tonumber(defaults[i + 1])) > 1e-6
			or pd.lower ~= 0 or pd.upper ~= 1 then
			table_ok = false
			mismatch = mismatch .. string.format(" [%d %q %g %g..%g]", i, name, value, pd.lower, pd.upper)
		end
	end
	result(table_ok, "parameter table: " .. count .. " parameters, names, defaults and range 0..1 as built"
		.. mismatch)

	-- The hiss alone (no region on the track): its level follows "Hiss dB".
	ARDOUR.LuaAPI.set_processor_param(proc, hiss_db, 0.5)
	export(session, "hiss-0.5")
	ARDOUR.LuaAPI.set_processor_param(proc, hiss_db, 1.0)
	export(session, "hiss-1.0")

	lib.save_state(session, proc, count, state_value)
	return true
end

-- The values travel as 32-bit floats in the plug-in's own state chunk.
local function close(a, b) return math.abs(a - b) <= 1e-6 end

local function second_session()
	return lib.check_reload("ardour-check", count, state_value, close, "state restored from the saved session")
end

local run = lib.run

if run(first_session) then run(second_session) end
