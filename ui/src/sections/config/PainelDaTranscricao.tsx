import { useState } from "react";

import type { Prefs } from "../../bridge/types";
import { Painel } from "../../widgets/Painel";
import type { Gravar } from "./SecaoDeConfiguracoes";
import { avisoDosMinutos, minutosDoCampo } from "./settings_texts";

type Transcricao = Prefs["transcricao"];

const MODELOS_DE_FALA: readonly { valor: Transcricao["model"]; nome: string; descricao: string }[] = [
  {
    valor: "auto",
    nome: "Automático",
    descricao: "Preciso nos Mac com Apple Silicon, onde roda na GPU; leve nos outros computadores.",
  },
  {
    valor: "light",
    nome: "Leve (190 MB)",
    descricao: "Ocupa menos de um núcleo do processador. Erra mais nome próprio e termo técnico.",
  },
  {
    valor: "precise",
    nome: "Preciso (575 MB)",
    descricao: "O melhor português. Sem GPU, pesa demais e fica mais lento que a fala.",
  },
];

// The speech model and the recording locks: every change is saved at once,
// with only its own key of the transcription block changed.
export function PainelDaTranscricao({ transcricao, aoGravar }: { transcricao: Transcricao; aoGravar: Gravar }) {
  const mudar = (parte: Partial<Transcricao>) => aoGravar({ transcricao: { ...transcricao, ...parte } });
  return (
    <Painel titulo="Transcrição da consulta">
      {MODELOS_DE_FALA.map((m) => (
        <label key={m.valor} className="marcador">
          <input
            type="radio"
            name="modelo-de-fala"
            checked={(transcricao.model ?? "auto") === m.valor}
            onChange={() => void mudar({ model: m.valor })}
          />
          <span>
            {m.nome} <small>— {m.descricao}</small>
          </span>
        </label>
      ))}
      <label className="marcador">
        <input
          type="checkbox"
          checked={!transcricao.discardAudio}
          onChange={(e) => void mudar({ discardAudio: !e.target.checked })}
        />
        Guardar o áudio na pasta da paciente, junto com a transcrição
      </label>
      <div className="travas-da-gravacao">
        <CampoDeMinutos
          antes="Parar sozinha depois de"
          depois="minutos sem ninguém falar"
          guardado={transcricao.silenceStopMinutes ?? 10}
          aoMudar={(n) => mudar({ silenceStopMinutes: n })}
        />
        <CampoDeMinutos
          antes="Perguntar se a consulta continua depois de"
          depois="minutos de gravação"
          guardado={transcricao.maxMinutes ?? 60}
          aoMudar={(n) => mudar({ maxMinutes: n })}
        />
      </div>
      <p className="nota">
        Travas contra a gravação esquecida aberta. Sem resposta à pergunta em 3 minutos, a gravação para. Zero desliga a
        trava.
      </p>
      <p className="nota">
        O reconhecimento roda no computador: o áudio não sai dele. Guardado, fica em transcricoes/ na pasta da paciente
        (no Mac, .m4a de uns 14 MB por hora). Trocar de modelo pede um novo download na próxima gravação.
      </p>
    </Painel>
  );
}

// A minutes field that stores every edit that is a whole number of minutes.
// While it is being typed in it shows the typed text, so that answers of
// earlier keystrokes do not undo later ones. A text that is not a whole
// number ("2,5") is never stored: the field says so, and the lock goes back
// to what it was when the field was entered (typing "2,5" passes through
// "2", which was stored on the way). A rejected save or leaving the field
// shows the stored value again.
function CampoDeMinutos({
  antes,
  depois,
  guardado,
  aoMudar,
}: {
  antes: string;
  depois: string;
  guardado: number;
  aoMudar: (minutos: number) => Promise<boolean>;
}) {
  const [digitado, setDigitado] = useState<string | null>(null);
  const [aviso, setAviso] = useState<string | null>(null);
  // The stored value when the field was entered.
  const [aoEntrar, setAoEntrar] = useState<number | null>(null);
  return (
    <span className="campo-de-minutos">
      <label className="marcador">
        {antes}
        <input
          type="text"
          inputMode="numeric"
          autoComplete="off"
          size={5}
          className={aviso ? "invalido" : undefined}
          aria-invalid={aviso ? true : undefined}
          value={digitado ?? String(guardado)}
          onFocus={() => setAoEntrar(guardado)}
          onChange={(e) => {
            const texto = e.target.value;
            setDigitado(texto);
            const minutos = minutosDoCampo(texto);
            if (minutos === null) {
              const valia = aoEntrar ?? guardado;
              setAviso(avisoDosMinutos(texto, valia));
              if (guardado !== valia) void aoMudar(valia);
              return;
            }
            setAviso(null);
            void aoMudar(minutos).then((ok) => {
              if (!ok) setDigitado(null);
            });
          }}
          onBlur={() => {
            setDigitado(null);
            setAoEntrar(null);
          }}
        />
        {depois}
      </label>
      {aviso && (
        <small className="erro-campo" role="alert">
          {aviso}
        </small>
      )}
    </span>
  );
}
