import "./transcricao.css";

import { useEffect, useRef, useState } from "react";

import { invocar } from "../../bridge/bridge";
import { useGravacao } from "../../contexts/ProvedorDeGravacao";
import { useComando } from "../../kit/command_hooks";
import { Painel } from "../../widgets/Painel";
import { PainelDaGravacao } from "./PainelDaGravacao";
import { PainelDoOrganizado } from "./PainelDoOrganizado";
import { PainelDoTexto } from "./PainelDoTexto";
import { PainelDoEstruturado } from "./PainelDoEstruturado";
import { PrepararTranscricao } from "./PrepararTranscricao";
import { numeroDePessoas, PAPEIS_NA_CONSULTA, textoMostrado } from "./transcription_view";
import type { EstadoDaTranscricao } from "./types";

export type PropsDaSecaoDeTranscricao = { nome: string; aoIrParaProntuario: () => void };

// Recording a consultation, its transcript and the chart note organised
// from it. The conversation itself lives in the recording context, so
// leaving the section neither stops nor loses it.
export function SecaoDeTranscricao({ nome, aoIrParaProntuario }: PropsDaSecaoDeTranscricao) {
  const [versao, setVersao] = useState(0);
  const { dados: estado, erro } = useComando<EstadoDaTranscricao>("estado_da_transcricao", { versao });
  const prontos = estado !== null && estado.missing.length === 0;

  // The core loads the speech model ahead of the first recording.
  const preparado = useRef(false);
  useEffect(() => {
    if (!prontos || preparado.current) return;
    preparado.current = true;
    invocar("preparar_transcricao").catch(() => {});
  }, [prontos]);

  if (erro) return <p className="avisos">{erro}</p>;
  if (!estado) return <p className="pendente">Conferindo os modelos de fala…</p>;
  if (estado.missing.length > 0)
    return <PrepararTranscricao estado={estado} aoTerminar={() => setVersao((v) => v + 1)} />;
  return <TelaDaTranscricao nome={nome} estado={estado} aoIrParaProntuario={aoIrParaProntuario} />;
}

// Whether the conversation's patient and the typed name are the same
// patient, as the core compares names; null until it answered for this pair.
function useMesmoPaciente(a: string | null, b: string): boolean | null {
  const [resposta, setResposta] = useState<{ a: string; b: string; mesmo: boolean } | null>(null);
  const perguntar = a !== null && b.trim() !== "";
  useEffect(() => {
    if (!perguntar) return;
    let atual = true;
    invocar<boolean>("mesmo_paciente", { a: a ?? "", b }).then(
      (mesmo) => {
        if (atual) setResposta({ a: a ?? "", b, mesmo: mesmo === true });
      },
      () => {},
    );
    return () => {
      atual = false;
    };
  }, [a, b, perguntar]);
  if (!perguntar || resposta?.a !== a || resposta.b !== b) return null;
  return resposta.mesmo;
}

function TelaDaTranscricao({
  nome,
  estado,
  aoIrParaProntuario,
}: {
  nome: string;
  estado: EstadoDaTranscricao;
  aoIrParaProntuario: () => void;
}) {
  const g = useGravacao();
  const { gravando, trechos, nomes, editado, pacienteDaConversa, setPacienteDaConversa, setRetorno } = g;

  const todos = useComando<string>("texto_da_transcricao", { trechos, nomes });
  const depois = useComando<string>("texto_da_transcricao", {
    trechos: editado ? trechos.slice(editado.desde) : [],
    nomes,
  });
  const texto = textoMostrado(editado, todos.dados ?? "", editado ? (depois.dados ?? "") : "");

  const conversa = gravando || trechos.length > 0;
  const pessoas = numeroDePessoas(trechos);
  const digitado = nome.trim();
  const outraPaciente = useMesmoPaciente(pacienteDaConversa, nome) === false;

  // A conversation begun before any name was typed belongs to the first one.
  useEffect(() => {
    if (conversa && pacienteDaConversa === null && digitado !== "") setPacienteDaConversa(digitado);
  }, [conversa, pacienteDaConversa, digitado, setPacienteDaConversa]);

  // Before a conversation, the patient's past decides first visit or return.
  useEffect(() => {
    if (conversa || digitado === "") return;
    let atual = true;
    invocar<boolean>("tem_consulta_anterior", { nome }).then(
      (r) => {
        if (atual) setRetorno(r === true);
      },
      () => {},
    );
    return () => {
      atual = false;
    };
  }, [conversa, digitado, nome, setRetorno]);

  const { dados: iaConfigurada } = useComando<boolean>("ia_configurada", {});

  return (
    <div className="transcricao">
      <PainelDaGravacao nome={nome} estado={estado} outraPaciente={outraPaciente} />
      {pessoas > 0 && (
        <Painel titulo="Quem está falando">
          <div className="pessoas">
            {Array.from({ length: pessoas }, (_, i) => (
              <label key={i} className="campo">
                Pessoa {i + 1}
                <input
                  list="papeis-na-consulta"
                  value={nomes[i] ?? ""}
                  placeholder={`Pessoa ${i + 1}`}
                  disabled={editado !== null}
                  onChange={(e) => g.nomear(i, e.target.value)}
                />
              </label>
            ))}
            <datalist id="papeis-na-consulta">
              {PAPEIS_NA_CONSULTA.map((p) => (
                <option key={p} value={p} />
              ))}
            </datalist>
          </div>
          <p className="nota">
            {editado !== null
              ? "O texto foi editado à mão: troque os nomes direto no texto."
              : "A separação é pela voz e pode errar em falas curtas ou quando duas pessoas falam juntas."}
          </p>
        </Painel>
      )}
      <PainelDoEstruturado nome={nome} bloqueado={outraPaciente} />
      <PainelDoTexto nome={nome} texto={texto} outraPaciente={outraPaciente} />
      <PainelDoOrganizado
        nome={nome}
        texto={texto}
        iaConfigurada={iaConfigurada}
        aoIrParaProntuario={aoIrParaProntuario}
      />
    </div>
  );
}
