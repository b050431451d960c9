library Weather;

uses
  Weather_Pin in 'Weather_Pin.pas' {kstWeather: TDataModule};

{$R *.res}

exports
  RegisterKestrel;

begin
end.
