#!/usr/bin/env python3
"""Model processing, side by side with a Jinja2 template of the same unit.

    bench/model/side_by_side.py [--kstmodel PATH] [--gen GEN] [--runs N] [SIZES...]

For each size (commands of eight parameters each; default 2000 and 20000, about 2.5 and
25 MB of output) this times whole processes in turn, ours then the peer, N times
(default 5): `kstmodel` over a plugin unit model with its Data and DDir tables, against
python3 rendering the equivalent Jinja2 template (Debian's python3-jinja2) from a JSON
context. Both outputs must be equal byte for byte, or the comparison means nothing. It
prints the median CPU seconds (user + system) and peak memory of each, the ratio ours /
theirs (the median of the run-by-run ratios) and our peak against the size of the
output. Ten times the size should take about ten times the time on both sides.

GEN is a program `GEN N DIR` that writes model.pas, data and ddir for kstmodel and
model.j2 and context.json for Jinja2 into DIR; without one, the unit below is written.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from sidebyside import find_tool, run  # noqa: E402

MODEL = r"""unit ooPinProj_Pin;

interface

type
  TooPinClass = class(TvltKst)
{#BEGIN Command}
    procedure ooCommandEventName(Sender: TObject; var Params: array of const; var Result: TKstMethodResult); // {#VAR Command.Caption}
{#END}
  end;

implementation

{#BEGIN Command}
{ ooCommandHint }
procedure TooPinClass.ooCommandEventName(Sender: TObject; var Params: array of const; var Result: TKstMethodResult);
{$IFDEF ddCommand.Params}
var
{#BEGIN Command.Param}
  ooCommandParamName: ooCommandParamPascalType; ooCommandParamDeclarationRemarks
{#END}
{$ENDIF}
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
{$IFDEF ddZeeZee}
    {#VAR ZeeZee}
{$ENDIF}
{$IFDEF ddCommand.Params}
{#BEGIN Command.Param}
    ooCommandParamName := ooCommandParamConversionRoutine(Params[ooCommandParamIndex]); ooCommandParamRetrievalRemarks
{#END}
{$ENDIF}
    Result := smrOk;
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
{$IFDEF ddExceptionsInSMR}
      Result.Msg := E.Message;
{$ELSE}
      ;
{$ENDIF}
  end;
{$ENDIF}
end;

{#END}
end.
"""

TEMPLATE = r"""unit ooPinProj_Pin;

interface

type
  TooPinClass = class(TvltKst)
{% for c in commands %}
    procedure {{ c.event }}(Sender: TObject; var Params: array of const; var Result: TKstMethodResult); // {{ c.caption }}
{% endfor %}
  end;

implementation

{% for c in commands %}
{ {{ c.hint }} }
procedure TooPinClass.{{ c.event }}(Sender: TObject; var Params: array of const; var Result: TKstMethodResult);
{% if c.params %}
var
{% for p in c.params %}
  {{ p.name }}: {{ p.type }}; {{ p.decl }}
{% endfor %}
{% endif %}
begin
  Result := smrUnexpectedError;
{% if safe %}
  try
{% endif %}
{% if zeezee %}
    zz:={{ '%03d' % (loop.index0 * 2) }};
{% endif %}
{% if c.params %}
{% for p in c.params %}
    {{ p.name }} := {{ p.conv }}(Params[{{ loop.index0 }}]); {{ p.ret }}
{% endfor %}
{% endif %}
    Result := smrOk;
{% if safe %}
  except
    on E: Exception do
{% if smr %}
      Result.Msg := E.Message;
{% else %}
      ;
{% endif %}
  end;
{% endif %}
end;

{% endfor %}
end.
"""

# The peer as a user would run it: read the template and the context, render, write.
RENDER = r"""import sys, json, jinja2
d = sys.argv[1]
env = jinja2.Environment(trim_blocks=True, lstrip_blocks=True, keep_trailing_newline=True)
t = env.from_string(open(d + '/model.j2').read())
out = t.render(**json.load(open(d + '/context.json')))
open(sys.argv[2], 'w', newline='').write(out.replace('\n', '\r\n'))
"""

TYPES = [("Integer", "Var2Int"), ("Boolean", "Var2Bol"), ("ShortString", "Var2Str"),
         ("Extended", "Var2Ext"), ("AnsiString", "Var2Str"), ("Pointer", "Var2Ptr"),
         ("Char", "Var2Chr"), ("Int64", "Var2Int")]


def write_job(n, out):
    """The unit with n commands, for both sides. Every tenth command takes no parameter."""
    data = [f"Command.Count={n}"]
    commands = []
    for i in range(n):
        c = f"Command.#{i}."
        count = 0 if i % 10 == 9 else len(TYPES)
        data += [f"{c}Name=Cmd{i}", f"{c}EventName=DoCmd{i}", f"{c}Caption=Command {i}",
                 f"{c}Hint=Runs command {i}", f"{c}BitmapName=", f"{c}NullInAll=0",
                 f"{c}CheckPamType=1", f"{c}CheckPamCount=1  ", f"{c}PredefinedEvent=",
                 f"{c}Param.Count={count}"]
        params = []
        for j, (pascal, conv) in enumerate(TYPES[:count]):
            p = f"{c}Param.#{j}."
            data += [f"{p}Name=P{j}", f"{p}PascalType={pascal}", f"{p}ConversionRoutine={conv}",
                     f"{p}DeclarationRemarks=// param passed as value.",
                     f"{p}RetrievalRemarks=// obtains value passed in param."]
            params.append(dict(name=f"P{j}", type=pascal, conv=conv,
                               decl="// param passed as value.",
                               ret="// obtains value passed in param."))
        commands.append(dict(event=f"DoCmd{i}", caption=f"Command {i}",
                             hint=f"Runs command {i}", params=params))
    with open(os.path.join(out, "model.pas"), "w", newline="") as f:
        f.write(MODEL.replace("\n", "\r\n"))
    with open(os.path.join(out, "data"), "w") as f:
        f.write("\n".join(data) + "\n")
    with open(os.path.join(out, "ddir"), "w") as f:
        f.write("ddModel=0\nddCommands=1\nddSafeBlocks=1\nddExceptionsInSMR=1\nddZeeZee=1\n")
    with open(os.path.join(out, "model.j2"), "w") as f:
        f.write(TEMPLATE)
    with open(os.path.join(out, "context.json"), "w") as f:
        json.dump(dict(commands=commands, safe=True, zeezee=True, smr=True), f)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kstmodel", default=None)
    ap.add_argument("--gen", default=None)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("sizes", nargs="*", type=int, default=[2000, 20000])
    args = ap.parse_args()
    kstmodel = find_tool(args.kstmodel, "kstmodel")
    python = shutil.which("python3")
    if subprocess.run([python, "-c", "import jinja2"], stderr=subprocess.DEVNULL).returncode:
        sys.exit("side_by_side: Jinja2 for python3 is not installed (python3-jinja2)")
    with tempfile.TemporaryDirectory() as tmp:
        render = os.path.join(tmp, "render.py")
        with open(render, "w") as f:
            f.write(RENDER)
        print(f"kstmodel: {kstmodel}; {args.runs} runs each, in turn; CPU = user + system, "
              f"medians; load {os.getloadavg()[0]:.1f}")
        for n in args.sizes:
            job = os.path.join(tmp, f"m{n}")
            os.makedirs(job)
            if args.gen:
                subprocess.run([args.gen, str(n), job], check=True)
            else:
                write_job(n, job)
            ours_out, theirs_out = os.path.join(tmp, "ours.pas"), os.path.join(tmp, "theirs.pas")
            ours = [kstmodel, "-q", "-d", os.path.join(job, "data"), "-s",
                    os.path.join(job, "ddir"), "-o", ours_out, os.path.join(job, "model.pas")]
            theirs = [python, render, job, theirs_out]
            run(ours, tmp), run(theirs, tmp)  # warms the caches, and gives both outputs
            with open(ours_out, "rb") as x, open(theirs_out, "rb") as y:
                if x.read() != y.read():
                    sys.exit(f"side_by_side: at {n} commands the outputs differ")
            size = os.path.getsize(ours_out)
            a, b = [], []
            for _ in range(args.runs):
                a.append(run(ours, tmp))
                b.append(run(theirs, tmp))
            ratios = [x[0] / y[0] for x, y in zip(a, b) if y[0] > 0]
            med = statistics.median
            peak = med(x[1] for x in a)
            print(f"{n} commands: output {size / 1e6:.1f} MB, Data table "
                  f"{os.path.getsize(os.path.join(job, 'data')) / 1e6:.1f} MB")
            print(f"  ours {med(x[0] for x in a):6.3f} s {peak:6.1f} MiB"
                  f"   Jinja2 {med(y[0] for y in b):6.3f} s {med(y[1] for y in b):6.1f} MiB"
                  f"   ratio {med(ratios):.3f}   our peak / output {peak * 1048576 / size:.2f}")
            os.remove(ours_out)
            os.remove(theirs_out)
            shutil.rmtree(job)


if __name__ == "__main__":
    main()
