import { useEffect, useState, type KeyboardEvent } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { CampoDoEstruturado, Prefs, VistaDoEstruturado } from "../../bridge/types";
import { mudarPreferenciasDaTranscricao, useGravacao } from "../../contexts/ProvedorDeGravacao";
import { copiarTexto } from "../../kit/clipboard";
import { useAcao } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import "./structured_note.css";
import { agruparCampos, contarPreenchidos, dicaDoCampo, valorDoCampo } from "./structured_note";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

export type PropsDoPainelDoEstruturado = { nome: string; bloqueado: boolean };

const EXPLICACAO =
  "Ligado, a IA lê a conversa a cada minuto, mais ou menos, e vai preenchendo os campos do seu modelo " +
  "(Configurações → Prontuário estruturado). Vai só o texto da transcrição, para o OpenRouter ou para o " +
  "servidor local que você escolheu; o áudio nunca.";

// The chart template filled from the conversation while it is recorded: the
// physician can write any field (the model then leaves it alone), run the
// final review and keep the resulting text in the patient folder.
export function PainelDoEstruturado({ nome, bloqueado }: PropsDoPainelDoEstruturado) {
  const { estruturado, setEstruturado, retorno, inicio, gravando } = useGravacao();
  const { executar, estado } = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);
  const [ligado, setLigado] = useState<boolean | null>(null);
  const [editando, setEditando] = useState<{ indice: number; texto: string } | null>(null);
  const [finalizando, setFinalizando] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  const [textoEditado, setTextoEditado] = useState<string | null>(null);

  useEffect(() => {
    let atual = true;
    invocar<Prefs>("ler_preferencias").then(
      (p) => {
        if (atual) setLigado(p.transcricao.liveEnabled);
      },
      () => {
        if (atual) setLigado(false);
      },
    );
    invocar<VistaDoEstruturado | null>("ver_estruturado").then(
      (v) => {
        if (atual) setEstruturado(v);
      },
      () => {},
    );
    return () => {
      atual = false;
    };
  }, [setEstruturado]);

  useEffect(() => {
    if (!estruturado) setTextoEditado(null);
  }, [estruturado]);

  const alternar = async (novo: boolean) => {
    setErro(null);
    try {
      await mudarPreferenciasDaTranscricao({ liveEnabled: novo });
      setLigado(novo);
      if (novo && !estruturado) {
        setEstruturado(await invocar<VistaDoEstruturado>("iniciar_estruturado", { retorno }));
      } else if (!novo && estruturado && !gravando) {
        // While recording the note stays: only the preference changes.
        await invocar("encerrar_estruturado");
        setEstruturado(null);
      }
    } catch (e) {
      setErro(mensagemNaSecao(e));
    }
  };

  const guardarCampo = async () => {
    if (!editando) return;
    try {
      setEstruturado(await invocar<VistaDoEstruturado>("editar_campo_estruturado", editando));
      setEditando(null);
    } catch (e) {
      setErro(mensagemNaSecao(e));
    }
  };

  const finalizar = async () => {
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    setErro(null);
    setFinalizando(true);
    try {
      const vista = await invocar<VistaDoEstruturado>("finalizar_estruturado", { nome: paraQuem, retorno });
      setEstruturado(vista);
      setTextoEditado(null);
    } catch (e) {
      setErro(mensagemNaSecao(e));
    } finally {
      setFinalizando(false);
    }
  };

  if (ligado === null) return null;

  const textoDaNota = estruturado?.text ?? "";
  const textoFinal = textoEditado ?? textoDaNota;
  const grupos = estruturado ? agruparCampos(estruturado.fields) : [];

  return (
    <Painel
      titulo="Prontuário estruturado"
      largo
      acao={
        <label className="marcador">
          <input type="checkbox" checked={ligado} onChange={(e) => void alternar(e.target.checked)} />
          Preencher durante a gravação
        </label>
      }
    >
      {erro && <p className="avisos">{erro}</p>}
      {!estruturado ? (
        <p className="nota">{EXPLICACAO}</p>
      ) : (
        <>
          <p className="nota-curta">
            {estruturado.name} · {contarPreenchidos(estruturado.fields)} de {estruturado.fields.length} campos
            {estruturado.busy
              ? " · lendo a conversa…"
              : estruturado.pending > 0
                ? ` · ${estruturado.pending} falas na fila`
                : ""}
          </p>
          {estruturado.error && (
            <p className="avisos">IA: {estruturado.error}. A fala não se perde: vai no próximo envio.</p>
          )}
          <div className="estruturado">
            {grupos.map((grupo) => (
              <div key={grupo.campos[0].indice} className="grupo-estruturado">
                {grupo.secao !== "" && <h4>{grupo.secao}</h4>}
                {grupo.campos.map(({ campo, indice }) =>
                  editando?.indice === indice ? (
                    <EditorDoCampo
                      key={indice}
                      campo={campo}
                      texto={editando.texto}
                      aoMudar={(texto) => setEditando({ indice, texto })}
                      aoGuardar={() => void guardarCampo()}
                      aoCancelar={() => setEditando(null)}
                    />
                  ) : (
                    <CampoMostrado
                      key={indice}
                      campo={campo}
                      aoAbrir={() => setEditando({ indice, texto: valorDoCampo(campo) })}
                    />
                  ),
                )}
              </div>
            ))}
          </div>
          <div className="acoes">
            <button type="button" disabled={finalizando || estruturado.busy || gravando} onClick={() => void finalizar()}>
              {finalizando ? "Revisando a conversa inteira…" : "Finalizar e resumir"}
            </button>
            {gravando && <span className="nota-curta">Pare a gravação para finalizar.</span>}
          </div>
          {(textoFinal !== "" || textoEditado !== null) && (
            <>
              <textarea
                className="texto-transcrito texto-estruturado"
                rows={12}
                value={textoFinal}
                onChange={(e) => setTextoEditado(e.target.value)}
              />
              <div className="acoes">
                <button
                  type="button"
                  className="secundario"
                  onClick={() =>
                    executar("Copiado.", async () => {
                      await copiarTexto(textoFinal);
                      return true;
                    })
                  }
                >
                  Copiar
                </button>
                <button
                  type="button"
                  disabled={nome.trim() === "" || !inicio || bloqueado}
                  onClick={() =>
                    executar("Guardado.", async () => {
                      const paraQuem = await confirmarPaciente();
                      if (paraQuem === null) return null;
                      const r = await invocar<string | null>("guardar_estruturado", {
                        nome: paraQuem,
                        inicio,
                        texto: textoFinal,
                      });
                      return typeof r === "string" && r !== "" ? r : true;
                    })
                  }
                >
                  Guardar na pasta
                </button>
                {textoEditado !== null && textoEditado !== textoDaNota && (
                  <button type="button" className="secundario" onClick={() => setTextoEditado(null)}>
                    Voltar ao dos campos
                  </button>
                )}
              </div>
              <Aviso estado={estado} />
              <p className="nota">
                Confira contra a conversa antes de levar ao prontuário: passe o mouse num campo para ver a fala
                que o justificou.
              </p>
            </>
          )}
        </>
      )}
    </Painel>
  );
}

function CampoMostrado({ campo, aoAbrir }: { campo: CampoDoEstruturado; aoAbrir: () => void }) {
  const valor = valorDoCampo(campo);
  const vazio = valor.trim() === "";
  return (
    <button
      type="button"
      className={vazio ? "campo-estruturado vazio" : "campo-estruturado"}
      title={dicaDoCampo(campo)}
      onClick={aoAbrir}
    >
      <span className="rotulo">
        {campo.label}
        {campo.locked && <span title="Escrito por você: a IA não muda"> ✎</span>}
      </span>
      <span className="valor">{vazio ? (campo.kind === "summary" ? "escrito ao finalizar" : "—") : valor}</span>
    </button>
  );
}

function EditorDoCampo({
  campo,
  texto,
  aoMudar,
  aoGuardar,
  aoCancelar,
}: {
  campo: CampoDoEstruturado;
  texto: string;
  aoMudar: (texto: string) => void;
  aoGuardar: () => void;
  aoCancelar: () => void;
}) {
  const teclar = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      aoGuardar();
    } else if (e.key === "Escape") {
      e.preventDefault();
      aoCancelar();
    }
  };
  return (
    <div className="campo-estruturado editando">
      <span className="rotulo">{campo.label}</span>
      <textarea
        autoFocus
        rows={campo.kind === "summary" ? 4 : 2}
        value={texto}
        onChange={(e) => aoMudar(e.target.value)}
        onKeyDown={teclar}
      />
      <div className="acoes">
        <button type="button" onClick={aoGuardar}>
          Guardar
        </button>
        <button type="button" className="secundario" onClick={aoCancelar}>
          Cancelar
        </button>
        {campo.kind === "list" && <small>itens separados por ;</small>}
      </div>
    </div>
  );
}
