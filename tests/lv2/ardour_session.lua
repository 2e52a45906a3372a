-- One step of an LV2 plug-in's check in a headless Ardour session (run by tests/lv2/ardour.sh through
-- ardour7-lua, one process per step: ../ardour/session_lib.lua): the plug-in on a stereo track, its
-- control ports as Ardour reads them against what lilv reads from the bundle, renders of its hiss at
-- two "Hiss dB" port values, a distinctive state saved with the session, the session loaded again and
-- the state read back, one more render.
-- Arguments: STEP MODE SESSION_DIR URI EDITION NAMES LOWERS UPPERS DEFAULTS STEPPED HISS_LEVEL HISS_ON
-- (lists separated by "|"; STEPPED is 1 for integer and toggled ports). Prints "PASS ..." / "FAIL ...",
-- "RENDER ..." and "DONE STEP".

local step, mode, dir, uri, edition = arg[1], arg[2], arg[3], arg[4], arg[5]
local hiss_level, hiss_on = tonumber(arg[11]), tonumber(arg[12])
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/]*$") .. "../ardour/session_lib.lua")(edition, dir)
local result, param = lib.result, lib.param
local names, lowers, uppers, defaults, stepped =
	lib.split(arg[6]), lib.split(arg[7]), lib.split(arg[8]), lib.split(arg[9]), lib.split(arg[10])
local count = #names

local function close(a, b) return math.abs(a - b) <= 1e-4 * math.max(1, math.abs(b)) end

local check = {
	snapshot = "lv2-check",
	count = count,
	quiet_tag = "hiss-66",
	loud_tag = "hiss-36",
	restored = "control ports restored from the saved session",
	close = close,
}

-- A state no default shares, in each port's unit: integer and toggled ports at an end of their range.
function check.state_value(i)
	local lo, hi = tonumber(lowers[i + 1]), tonumber(uppers[i + 1])
	if i == hiss_on then return 1.0 end
	if i == hiss_level then return lo + 0.9 * (hi - lo) end
	if stepped[i + 1] == "1" then
		local far = (tonumber(defaults[i + 1]) - lo > hi - tonumber(defaults[i + 1])) and lo or hi
		return far
	end
	return lo + (0.05 + 0.9 * ((i * 0.618034) % 1.0)) * (hi - lo)
end

function check.make(session)
	local proc = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
	if not result(not proc:isnil(), "Ardour made " .. uri) then return nil end
	return proc
end

function check.inspect(proc)
	local plug = proc:to_insert():plugin(0)
	local info = plug:get_info()
	result(info.n_inputs:n_audio() == 2 and info.n_outputs:n_audio() == 2,
		"maker \"" .. info.creator .. "\", " .. info.n_inputs:n_audio() .. " in, " .. info.n_outputs:n_audio() .. " out")
	local table_ok = plug:parameter_count() >= count
	local mismatch = ""
	for i = 0, count - 1 do
		-- Labels and descriptors go by port number, values by the control input's position.
		local ok = false
		local port = plug:nth_parameter(i, ok)
		local name, value = plug:parameter_label(port), param(proc, i)
		local _, refs = plug:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
		local pd = refs[2]
		if name ~= names[i + 1] or not close(value, tonumber(defaults[i + 1]))
			or not close(pd.lower, tonumber(lowers[i + 1])) or not close(pd.upper, tonumber(uppers[i + 1])) then
			table_ok = false
			mismatch = mismatch .. string.format(" [%d %q %g %g..%g]", i, name, value, pd.lower, pd.upper)
		end
	end
	result(table_ok, "control ports: " .. count .. " with names, defaults and ranges as lilv reads them" .. mismatch)
end

-- The hiss alone (no region on the track): its level follows the "Hiss dB" port.
function check.quiet(proc) ARDOUR.LuaAPI.set_processor_param(proc, hiss_level, -66) end
function check.loud(proc) ARDOUR.LuaAPI.set_processor_param(proc, hiss_level, -36) end

lib.step(step, mode, check)
