import { invocar } from "../../bridge/bridge";
import type { VistaDoEstruturado } from "../../bridge/types";
import { useGravacao } from "../../contexts/ProvedorDeGravacao";
import { duracaoEmTexto } from "../../kit/dates";
import { Painel } from "../../widgets/Painel";
import type { EstadoDaTranscricao } from "./types";

// Visit type, in-person or remote, the record button, clock and level.
export function PainelDaGravacao({
  nome,
  estado,
  outraPaciente,
}: {
  nome: string;
  estado: EstadoDaTranscricao;
  outraPaciente: boolean;
}) {
  const g = useGravacao();
  const { gravando, ocupado, trechos, retorno, teleconsulta } = g;
  const travado = gravando || ocupado;
  const continua = trechos.length > 0 && !outraPaciente;
  const digitado = nome.trim();

  const escolherRetorno = (valor: boolean) => {
    g.setRetorno(valor);
    // The structured note restarts on the other template.
    if (g.estruturado)
      invocar<VistaDoEstruturado>("iniciar_estruturado", { retorno: valor }).then(g.setEstruturado, () => {});
  };

  const gravar = () => {
    if (continua) {
      void g.iniciar(true);
      return;
    }
    g.limpar();
    g.setPacienteDaConversa(digitado === "" ? null : digitado);
    void g.iniciar(false);
  };

  const modelo = `${estado.model === "precise" ? "Modelo preciso" : "Modelo leve"}${estado.gpu ? ", na GPU" : ", no processador"}`;
  const porcento = Math.round(g.nivel * 100);
  return (
    <Painel titulo="Gravação" acao={<span className="nota-curta">{modelo}</span>}>
      <fieldset className="modo-consulta" disabled={travado}>
        <label className="marcador">
          <input type="radio" name="tipo-de-consulta" checked={!retorno} onChange={() => escolherRetorno(false)} />
          Primeira consulta
        </label>
        <label className="marcador">
          <input type="radio" name="tipo-de-consulta" checked={retorno} onChange={() => escolherRetorno(true)} />
          Retorno
        </label>
      </fieldset>
      <fieldset className="modo-consulta" disabled={travado}>
        <label className="marcador">
          <input type="radio" name="modo-da-consulta" checked={!teleconsulta} onChange={() => g.setTeleconsulta(false)} />
          Presencial
        </label>
        <label className="marcador">
          <input type="radio" name="modo-da-consulta" checked={teleconsulta} onChange={() => g.setTeleconsulta(true)} />
          Teleconsulta (Meet, Zoom, WhatsApp…)
        </label>
      </fieldset>
      {teleconsulta && (
        <p className="nota-curta">
          O microfone é você; o som do computador é a paciente. Funciona com fone ou alto-falante — sem fone, o eco da
          voz dela no microfone é descartado. No Mac, na primeira vez, o sistema pede para liberar a gravação de áudio do
          sistema.
        </p>
      )}
      <div className="acoes">
        {gravando ? (
          <button type="button" className="parar" disabled={ocupado} onClick={() => void g.parar()}>
            ■ Parar
          </button>
        ) : (
          <button type="button" className="gravar" disabled={ocupado || outraPaciente} onClick={gravar}>
            ● {continua ? "Continuar gravando" : "Gravar"}
          </button>
        )}
        <span className={gravando ? "relogio gravando" : "relogio"}>{duracaoEmTexto(g.segundos)}</span>
        {gravando && (
          <div
            className="nivel"
            role="meter"
            aria-label="Volume do microfone"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={porcento}
          >
            <span style={{ width: `${porcento}%` }} />
          </div>
        )}
        {ocupado && <span className="pendente">{gravando ? "Terminando a última frase…" : "Abrindo o microfone…"}</span>}
      </div>
      {outraPaciente && !gravando && (
        <div className="avisos outra-paciente">
          <p>
            Esta conversa é de <strong>{g.pacienteDaConversa}</strong>, e no alto está <strong>{nome}</strong>. Guardar
            fica bloqueado para não ir para a pasta errada.
          </p>
          <button type="button" onClick={g.limpar}>
            Limpar e começar a de {nome}
          </button>
        </div>
      )}
      {g.erro && <p className="avisos">{g.erro}</p>}
      {!gravando && g.paradaSozinha && <p className="avisos">{g.paradaSozinha}</p>}
      <p className="nota">
        Avise a paciente antes de gravar. A fala vira texto aqui mesmo, no computador, e nada vai para a pasta da
        paciente até você mandar guardar — o texto e, se não estiver desligado em Configurações, o áudio. Dá para trocar
        de seção: a gravação continua.
      </p>
    </Painel>
  );
}
